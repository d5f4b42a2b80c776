/*
 * Checks a packed setup package and returns findings, each with a script line (0 for none), an
 * error flag and a message. CProductCheck loads the package's script once per language and expands
 * each copy with path macros rooted at the extraction directory. It then checks the first expanded
 * script's product values, dialog texts and Config sections, going down into each action list's
 * elements and their attributes. LoadAll must succeed before ExpandAll, and both before any check
 * that reads config_ or main_, while CheckLogo always runs. Lists are checked before description
 * templates because CheckElement fills kindsUsed_, which CheckDescriptions reads.
 */
#include "product_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "actions/kind_attributes.h"
#include "base/codepage.h"
#include "base/dual_string.h"
#include "base/language.h"
#include "base/version_numbers.h"
#include "script/path_macros.h"
#include "script/setup_script.h"
#include "script_messages.h"

// Paths of the script and the logo inside the package. CheckLogo quotes the logo path in its
// messages.
const wchar_t kCheckedScriptPath[] = L"PackageFiles\\SetupScript.xml";
const wchar_t kCheckedLogoPath[] =
    L"PackageFiles\\ProgramFiles(x86)\\TQV Zari Manager BANK(Tindrel)\\Res\\Logo_Long.png";

// Only ASCII A to Z are lowered; other letters are compared as they are. The package's file and
// folder sets are looked up with paths folded this way.
std::wstring FoldPath(const std::wstring& path) {
  std::wstring folded = path;
  for (wchar_t& c : folded) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return folded;
}

namespace {

// Where setup extracts to, as show-script assumes it: "$(srcroot)" expands
// to this, so a value that starts with it names a file of the package.
constexpr char kRoot[] = "C:\\Users\\User\\AppData\\Local\\Temp\\BrannicV2Package_00000000\\";

// This array sets the index order of scripts_ and expanded_, so index 1 is the English script.
constexpr LanguageCode kLanguages[] = {LangZhCn, LangEnUs, LangZhTw};

// Setup lists no more children of "Config" than this when it looks for a
// section.
constexpr size_t kConfigChildrenSetupReads = 128;

// Texts the dialog shows, and what their absence does.
struct DialogText {
  const char* key;
  // fatal decides between error and warning, and without completes the message.
  bool fatal;
  const char* without;  // what happens without it
};

// CheckDialogTexts checks each of these in every language that expanded.
const DialogText kDialogTexts[] = {
    {"IDS_MAIN_UI_INSTALL_TITLE", false, "the window and its questions have no caption"},
    {"IDS_MAIN_UI_UNINSTALL_TITLE", false, "the uninstall window has no caption"},
    {"IDS_WELCOME_INSTALL", false, "the install window shows no welcome text"},
    {"IDS_WELCOME_UNINSTALL", false, "the uninstall window shows no welcome text"},
    {"IDS_BTN_INSTALL", false, "the Install button has no text"},
    {"IDS_BTN_CANCEL", false, "the Cancel button has no text"},
    {"IDS_BTN_UNINSTALL", false, "the Uninstall button has no text"},
    {"IDS_BTN_FININSH", true, "setup closes its dialog as soon as it opens"},
    {"IDS_INSTANCE_EXISTED", false, "a second setup ends without saying why"},
    {"IDS_INSTAL_EQUAL_WARNING", true,
     "installing over the same version ends setup without a question"},
    {"IDS_INSTAL_HIGHER_WARNING", true,
     "installing over a newer version ends setup without a question"},
    {"IDS_TIP_INSTALLING_PRODUCT", false, "no text shows while installing"},
    {"IDS_TIP_UNINSTALLING_PRODUCT", false, "no text shows while uninstalling"},
    {"IDS_INSTALL_OK", false, "no text shows after a successful installation"},
    {"IDS_INSTALL_FAILED", false, "no text shows after a failed installation"},
    {"IDS_UNINSTALL_OK", false, "no text shows after a successful uninstallation"},
    {"IDS_UNINSTALL_FAILED", false, "no text shows after a failed uninstallation"},
    {"IDS_NEED_ADMIN", false, "a user without administrator rights is not told why setup ends"},
};

// CheckProductValues requires every one of these, and Version must also parse as four parts.
const char* const kProductValues[] = {"ProductCode", "ProductName", "Publisher", "Version",
                                      "InstallDir"};

// The action lists setup runs, and whether setup cannot do without them.
struct ActionList {
  const char* name;
  bool required;
};
// The install list's name is matched exactly as spelled here. When that list is missing,
// CheckSections adds a note about the spelling.
const ActionList kActionLists[] = {
    {"Insall", true},
    {"Uninstall", true},
    {"Install Finish", false},
    {"Uninstall Finish", false},
};

// The result is empty both for a null node and for a failed listing, so callers can loop without
// checking.
std::vector<XmlNode> Children(XmlNode node) {
  std::vector<XmlNode> children;
  if (!node || XmlListChildElements(node, &children) != kOk) children.clear();
  return children;
}

// Returns "" when the name cannot be read, which matches no section and no kind.
const char* NameOf(XmlNode element) {
  const char* name = "";
  (void)XmlGetName(element, &name);
  return name;
}

// Returns 0 for a null node or an unknown row, and such findings sort before numbered ones.
int RowOf(XmlNode element) {
  int row = 0;
  if (!element || XmlGetRow(element, &row) != kOk) return 0;
  return row;
}

// Null means the attribute is absent and "" means it is present but empty; CheckAttribute treats
// the two differently.
const char* AttributeOf(XmlNode element, const char* name) {
  const char* value = nullptr;
  return XmlGetAttribute(element, name, &value) == kOk ? value : nullptr;
}

XmlNode ChildNamed(XmlNode node, const char* name) {
  XmlNode child = nullptr;
  return node && XmlFindChildElement(node, name, &child) == kOk ? child : nullptr;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The 1-based line of the first occurrence of `needle` in the text, or 0.
int LineOfText(const std::vector<uint8_t>& text, const std::string& needle) {
  if (needle.empty()) return 0;
  const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end());
  if (found == text.end()) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), found, '\n'));
}

// The length of the UTF-8 sequence at `p` (at most `left` bytes), or 0 when
// it is not one.
size_t Utf8SequenceLength(const uint8_t* p, size_t left) {
  // The lead byte fixes the length and its payload bits. Each continuation byte must have the form
  // 10xxxxxx and adds six bits.
  if (p[0] < 0x80) return 1;
  size_t length = 0;
  uint32_t value = 0;
  if ((p[0] & 0xE0) == 0xC0) {
    length = 2, value = p[0] & 0x1Fu;
  } else if ((p[0] & 0xF0) == 0xE0) {
    length = 3, value = p[0] & 0x0Fu;
  } else if ((p[0] & 0xF8) == 0xF0) {
    length = 4, value = p[0] & 0x07u;
  } else {
    return 0;
  }
  if (length > left) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = value << 6 | (p[i] & 0x3Fu);
  }
  // Overlong forms (below the smallest value for the length), values past U+10FFFF and surrogates
  // are refused. Example: C0 80 decodes to 0, which is below 0x80, so it is refused.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// The first line whose bytes are not text of the code page, or 0.
int FirstUndecodableLine(const std::vector<uint8_t>& text, uint32_t codePage) {
  // Lines end at '\n'. A '\r' stays in its line and decodes as ASCII, and an empty line always
  // passes.
  int line = 1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\n') ++end;
    bool decodes = true;
    if (codePage == kCodePageUtf8) {
      for (size_t i = start; i < end && decodes;) {
        const size_t length = Utf8SequenceLength(&text[i], end - i);
        decodes = length != 0;
        i += length;
      }
    } else {
      std::wstring wide;
      // For other code pages a line passes when MultiByteToWide accepts it; the wide text is then
      // dropped.
      decodes = end == start ||
                MultiByteToWide(codePage, reinterpret_cast<const char*>(&text[start]),
                                end - start, &wide);
    }
    if (!decodes) return line;
    // start moves past the newline, so text that ends in '\n' ends the loop without an extra empty
    // line.
    start = end + 1;
    ++line;
  }
  return 0;
}

class CProductCheck {
 public:
  explicit CProductCheck(const PackageView& package) : package_(package) {}

  std::vector<CheckFinding> Run();

 private:
  // Errors and warnings differ only by the flag.
  void Add(int line, bool error, const std::string& message) {
    findings_.push_back({line, error, message});
  }
  // Script text converted from the script's code page, for use in messages.
  std::string Utf8(const char* text) const { return ScriptTextAsUtf8(text, codePage_); }

  bool LoadAll();
  void CheckEncoding(const CSetupScript& script);
  bool ExpandAll();
  void CheckProductValues();
  void CheckDialogTexts();
  void CheckSections();
  void CheckDescriptions(XmlNode descriptions);
  void CheckList(XmlNode list);
  void CheckElement(XmlNode element);
  void CheckAttribute(XmlNode element, const KindAttributes& kind, const KindAttribute& rule);
  void CheckAlternatives(XmlNode element, const KindAttributes& kind);
  void CheckUnreadAttributes(XmlNode element, const KindAttributes& kind);
  void CheckPackagedFile(XmlNode element, const char* attribute, const char* value);
  void CheckLogo();

  // The element of a value section that defines `key`, for its line.
  XmlNode DefinitionOf(const char* key) const;
  int ConfigRow() const { return RowOf(config_); }

  // Held by reference, so the package must outlive the checker.
  const PackageView& package_;
  std::vector<CheckFinding> findings_;
  // One script per entry of kLanguages; expanded_ records which of them expanded.
  std::unique_ptr<CSetupScript> scripts_[3];
  bool expanded_[3] = {};
  // The script the checks read: the first one that expanded, English first.
  const CSetupScript* main_ = nullptr;
  uint32_t codePage_ = kCodePageUtf8;
  XmlNode config_ = nullptr;
  XmlNode descriptions_ = nullptr;
  // Element names of the action kinds met in the lists, filled in by CheckElement.
  std::set<std::string> kindsUsed_;
};

std::vector<CheckFinding> CProductCheck::Run() {
  // Without a script, only the logo is checked.
  if (!package_.hasScript) {
    Add(0, true, "the package has no \"PackageFiles\\SetupScript.xml\": setup cannot start");
  } else if (LoadAll() && ExpandAll()) {
    XmlNode root = ChildNamed(main_->ExpandedDocument(), "Config");
    config_ = root;
    CheckProductValues();
    CheckDialogTexts();
    CheckSections();
  }
  CheckLogo();
  // The sort is stable, so findings on the same line keep the order they were found in, and line-0
  // findings come first.
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
  return findings_;
}

bool CProductCheck::LoadAll() {
  // The same bytes are loaded once per language.
  for (size_t i = 0; i < 3; ++i) {
    scripts_[i].reset(new CSetupScript(kLanguages[i]));
    ScriptFailure failure;
    const ResultCode result =
        scripts_[i]->LoadText(package_.script.data(), package_.script.size(), &failure);
    if (result != kOk) {
      // Loading does not depend on the language: one report says it all.
      Add(failure.xml.row, true, DescribeScriptFailure(failure, scripts_[i]->CodePage()));
      return false;
    }
  }
  // The first script's code page serves every message and every check of the raw bytes.
  codePage_ = scripts_[0]->CodePage();
  CheckEncoding(*scripts_[0]);
  return true;
}

void CProductCheck::CheckEncoding(const CSetupScript& script) {
  if (script.Encoding() == XmlEncodingOther) {
    Add(1, false,
        "the declared encoding is none of utf-8, gbk, gb18030 and gb2312: setup reads the "
        "texts in the code page of each user's Windows");
    return;
  }
  // Only the first undecodable line is reported.
  const int line = FirstUndecodableLine(package_.script, codePage_);
  if (line) {
    Add(line, true,
        std::string("this line is not ") +
            (codePage_ == kCodePageUtf8 ? "UTF-8" : "GBK") +
            " text, as the XML declaration says the script is: its texts come out garbled");
  }
}

// Expands the script in each language. An undefined macro is reported and
// then defined empty, so that one run names every undefined macro.
bool CProductCheck::ExpandAll() {
  std::map<std::string, std::vector<std::string>> undefined;  // name -> languages
  std::map<std::string, int> otherFailures;                   // message -> line
  for (size_t i = 0; i < 3; ++i) {
    CSetupScript& script = *scripts_[i];
    // Each language gets its own folders and path macros rooted at kRoot.
    CStandardFolders folders(true);
    (void)script.DefinePathMacros(kRoot, &folders);
    // Each undefined macro is defined empty and expansion runs again. The bound of 256 stops the
    // retries after that many.
    for (size_t attempt = 0; attempt < 256; ++attempt) {
      ScriptFailure failure;
      const ResultCode result = script.Expand(&failure);
      if (result == kOk) {
        expanded_[i] = true;
        break;
      }
      const std::string subject = failure.subject;
      if (failure.problem == ScriptProblemUndefinedMacro &&
          script.SetMacro(failure.subject, "") == kOk) {
        undefined[subject].push_back(LanguageCodeText(kLanguages[i]));
        continue;
      }
      int line = failure.xml.row;
      // When the failure has no row, the first "$(" followed by its subject in the raw script
      // supplies one.
      if (!line && !subject.empty()) line = LineOfText(package_.script, "$(" + subject);
      // Failures are keyed by message, so a failure shared by several languages is reported once,
      // at the first one's line.
      otherFailures.emplace(DescribeScriptFailure(failure, script.CodePage()), line);
      break;
    }
  }
  for (const auto& [name, languages] : undefined) {
    std::string message = "undefined macro \"$(" + Utf8(name.c_str()) + ")\"";
    // A macro undefined in all three languages is reported without a language list.
    if (languages.size() < 3) {
      message += " in the";
      for (const std::string& language : languages) message += " " + language;
      message += " texts (it is defined only for some languages)";
    }
    Add(LineOfText(package_.script, "$(" + name + ")"), true, message + ": setup cannot start");
  }
  for (const auto& [message, line] : otherFailures) Add(line, true, message);
  // English first: its rows are those every packager reads.
  for (size_t i : {size_t{1}, size_t{0}, size_t{2}}) {
    // English comes first, then index 0, then index 2. main_ stays null only when no language
    // expanded, and then Run skips every check that needs it.
    if (expanded_[i] && !main_) main_ = scripts_[i].get();
  }
  return main_ != nullptr;
}

// Searches only the four value sections, in document order, and returns the first definition
// found. Callers use it only for the line to report.
XmlNode CProductCheck::DefinitionOf(const char* key) const {
  for (XmlNode section : Children(config_)) {
    const char* name = NameOf(section);
    if (std::strcmp(name, "SetupInfo") != 0 && std::strcmp(name, "CustomInfo") != 0 &&
        std::strcmp(name, "CustomString") != 0 && std::strcmp(name, "ActionDescString") != 0) {
      continue;
    }
    if (XmlNode entry = ChildNamed(section, key)) return entry;
  }
  return nullptr;
}

void CProductCheck::CheckProductValues() {
  XmlNode setupInfo = ChildNamed(config_, "SetupInfo");
  for (const char* key : kProductValues) {
    CDualString value;
    XmlNode definition = DefinitionOf(key);
    // The line is the definition's, or else SetupInfo's, or else Config's.
    const int line = definition ? RowOf(definition) : RowOf(setupInfo ? setupInfo : config_);
    if (main_->GetString(key, &value) != kOk) {
      Add(line, true, Quoted(key) + " is missing: setup cannot start");
      continue;
    }
    if (std::strcmp(key, "Version") == 0) {
      VersionParts parts;
      // A non-zero result means the text did not parse as four parts.
      if (ParseVersionParts(value.Wide(), &parts) != 0) {
        Add(line, true,
            "\"Version\" is " + Quoted(ToUtf8(value.WideString())) +
                ", not a four-part version such as 1.2.3.4: setup cannot start");
      }
    } else if (value.IsEmpty()) {
      Add(line, false, Quoted(key) + " is empty");
    }
  }
}

void CProductCheck::CheckDialogTexts() {
  XmlNode strings = ChildNamed(config_, "CustomString");
  for (const DialogText& text : kDialogTexts) {
    std::string missing;
    for (size_t i = 0; i < 3; ++i) {
      CDualString value;
      // Languages that did not expand are not counted as missing, since their failures are already
      // reported.
      if (expanded_[i] && scripts_[i]->GetString(text.key, &value) != kOk) {
        // The missing languages are joined with ", " into one finding per text.
        missing += std::string(missing.empty() ? "" : ", ") + LanguageCodeText(kLanguages[i]);
      }
    }
    if (missing.empty()) continue;
    XmlNode definition = DefinitionOf(text.key);
    // The line is chosen as in CheckProductValues, with CustomString tried before Config.
    const int line = RowOf(definition ? definition : strings ? strings : config_);
    Add(line, text.fatal,
        Quoted(text.key) + " has no text for " + missing + ": " + text.without);
  }
}

void CProductCheck::CheckSections() {
  const std::vector<XmlNode> sections = Children(config_);
  // Every section is still checked, even though setup reads only the first
  // kConfigChildrenSetupReads.
  if (sections.size() > kConfigChildrenSetupReads) {
    Add(ConfigRow(), true,
        "\"Config\" has " + std::to_string(sections.size()) +
            " child elements: setup finds its sections only among the first " +
            std::to_string(kConfigChildrenSetupReads) + ", and installs nothing");
  }
  // Only the first ActionDescString is used.
  for (XmlNode section : sections) {
    if (std::strcmp(NameOf(section), "ActionDescString") == 0) {
      descriptions_ = section;
      break;
    }
  }
  if (!descriptions_) {
    Add(ConfigRow(), true,
        "there is no \"ActionDescString\" section: no action can be described, and setup "
        "stops before the first");
  }
  for (const ActionList& wanted : kActionLists) {
    XmlNode list = nullptr;
    // The first list with the wanted name is checked. Each later one gets a warning and is checked
    // no further.
    for (XmlNode section : sections) {
      const char* name = AttributeOf(section, "name");
      if (std::strcmp(NameOf(section), "Action") != 0 || !name ||
          std::strcmp(name, wanted.name) != 0) {
        continue;
      }
      if (list) {
        Add(RowOf(section), false,
            "a second \"Action\" list named " + Quoted(wanted.name) + ": setup never runs it");
      } else {
        list = section;
      }
    }
    if (list) {
      CheckList(list);
    } else if (wanted.required) {
      std::string message = "there is no \"Action\" list named " + Quoted(wanted.name);
      if (std::strcmp(wanted.name, "Insall") == 0) {
        message += " (setup's install list is spelled so, without the \"t\")";
      }
      Add(ConfigRow(), true, message);
    }
  }
  // This runs after all lists, so kindsUsed_ holds every kind that appears in them.
  if (descriptions_) CheckDescriptions(descriptions_);
}

void CProductCheck::CheckDescriptions(XmlNode descriptions) {
  // Each kind used needs a template named after the kind's element name.
  for (const std::string& kind : kindsUsed_) {
    if (!ChildNamed(descriptions, kind.c_str())) {
      Add(RowOf(descriptions), true,
          "\"ActionDescString\" has no template for " + Quoted(kind) +
              ": setup stops at the first such action");
    }
  }
  for (XmlNode entry : Children(descriptions)) {
    // A template named after no kind is flagged, and its languages are not checked.
    if (!FindKindAttributes(NameOf(entry))) {
      Add(RowOf(entry), false,
          "description template for " + Quoted(Utf8(NameOf(entry))) + ", which is no action kind");
      continue;
    }
    std::string missing;
    // Each template needs one child element per language of kLanguages.
    for (LanguageCode language : kLanguages) {
      const char* name = LanguageCodeText(language);
      if (!ChildNamed(entry, name)) missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty()) {
      Add(RowOf(entry), false,
          "the template for " + Quoted(NameOf(entry)) + " has no text for " + missing +
              ": those users see an empty description");
    }
  }
}

void CProductCheck::CheckList(XmlNode list) {
  for (XmlNode element : Children(list)) CheckElement(element);
}

void CProductCheck::CheckElement(XmlNode element) {
  const std::string name = Utf8(NameOf(element));
  const KindAttributes* kind = FindKindAttributes(NameOf(element));
  // An unknown kind stops its checks here, and its attributes are not examined.
  if (!kind) {
    Add(RowOf(element), true,
        Quoted(name) + " is no action kind (names are matched exactly): setup stops here");
    return;
  }
  kindsUsed_.insert(kind->elementName);
  // Alternatives are left to CheckAlternatives, which looks at them together.
  for (const KindAttribute& rule : *kind) {
    if (rule.use == AttributeUse::kAlternative) continue;
    CheckAttribute(element, *kind, rule);
  }
  CheckAlternatives(element, *kind);
  CheckUnreadAttributes(element, *kind);
  const char* attribute = nullptr;
  const char* value = nullptr;
  // Every attribute, known or not, may name a packaged file.
  for (uint32_t i = 0; XmlGetAttributeAt(element, i, &attribute, &value) == kOk; ++i) {
    CheckPackagedFile(element, attribute, value);
  }
}

void CProductCheck::CheckAttribute(XmlNode element, const KindAttributes& kind,
                                   const KindAttribute& rule) {
  const char* value = AttributeOf(element, rule.name);
  const std::string where = Quoted(rule.name) + " of " + kind.elementName;
  const char* type = AttributeOf(element, "Type");
  const bool creates = type && std::strcmp(type, "Create") == 0;
  // Example: an attribute that is required only to create is needed only with Type="Create";
  // without a Type it may be missing.
  const bool needed = rule.use == AttributeUse::kRequired ||
                      rule.use == AttributeUse::kNeededToRun ||
                      (rule.use == AttributeUse::kRequiredToCreate && creates);
  if (!value) {
    if (needed) Add(RowOf(element), true, where + " is missing");
    return;
  }
  if (!*value) {
    // A present but empty value is an error unless the attribute is optional, whatever the Type.
    if (needed || rule.use != AttributeUse::kOptional) {
      Add(RowOf(element), true, where + " is empty");
    }
    return;
  }
  const char* valueType = AttributeOf(element, "ValueType");
  // ValueType may change which form the value is held to and whether a mismatch is fatal.
  if (!IsValueOfForm(rule.form, value, valueType)) {
    Add(RowOf(element), IsFormFaultFatal(rule.form, valueType),
        where + " is " + Quoted(Utf8(value)) + "; it takes " +
            DescribeForm(rule.form, valueType));
  }
}

// KillProcess: by "Name", or else by a non-zero "Pid".
void CProductCheck::CheckAlternatives(XmlNode element, const KindAttributes& kind) {
  // any records whether the kind has alternatives at all; given records whether one of them was
  // usable.
  bool any = false;
  bool given = false;
  for (const KindAttribute& rule : kind) {
    if (rule.use != AttributeUse::kAlternative) continue;
    any = true;
    const char* value = AttributeOf(element, rule.name);
    if (!value) continue;
    // An empty text alternative is reported on its own and ends the check.
    if (rule.form == AttributeForm::kText && !*value) {
      Add(RowOf(element), true, Quoted(rule.name) + " of " + kind.elementName + " is empty");
      return;
    }
    if (rule.form == AttributeForm::kInt) {
      if (!IsValueOfForm(rule.form, value)) {
        Add(RowOf(element), false,
            Quoted(rule.name) + " of " + kind.elementName + " is " + Quoted(Utf8(value)) +
                "; it takes " + DescribeForm(rule.form));
      }
      // A number that parses to zero, or does not parse, does not count, and the next alternative
      // is tried.
      if (std::strtol(value, nullptr, 10) == 0) continue;
    }
    given = true;
    break;
  }
  if (any && !given) {
    std::string names;
    for (const KindAttribute& rule : kind) {
      if (rule.use == AttributeUse::kAlternative) {
        // The names are joined with " or a non-zero ", which fits a text alternative followed by a
        // number.
        names += std::string(names.empty() ? "" : " or a non-zero ") + Quoted(rule.name);
      }
    }
    Add(RowOf(element), true, std::string(kind.elementName) + " needs " + names);
  }
}

void CProductCheck::CheckUnreadAttributes(XmlNode element, const KindAttributes& kind) {
  const char* attribute = nullptr;
  const char* value = nullptr;
  for (uint32_t i = 0; XmlGetAttributeAt(element, i, &attribute, &value) == kOk; ++i) {
    // Known attributes are skipped, and names must match exactly.
    if (kind.Find(attribute)) continue;
    std::string message = Quoted(Utf8(attribute)) + " is not read by " + kind.elementName;
    for (const KindAttribute& rule : kind) {
      // A rule name that is equal ignoring ASCII case is offered as a suggestion.
      if (FoldPath(FromUtf8(rule.name)) == FoldPath(FromUtf8(Utf8(attribute)))) {
        message += std::string(" (did you mean ") + Quoted(rule.name) + "? letter case counts)";
      }
    }
    Add(RowOf(element), false, message);
  }
}

// A value that starts in the extraction directory names a file or folder
// setup has packed: it must be there.
void CProductCheck::CheckPackagedFile(XmlNode element, const char* attribute, const char* value) {
  // The value is decoded with the script's code page and then compared with the root, ignoring
  // ASCII case.
  const std::wstring path = CDualString(value, codePage_).WideString();
  const std::wstring root = FoldPath(FromUtf8(kRoot));
  if (FoldPath(path.substr(0, root.size())) != root) return;
  // "$(srcroot)\PackageFiles\x" doubles the separator after the root.
  std::wstring relative;
  // Leading and doubled backslashes are dropped. Example: the root followed by
  // \PackageFiles\\Res\* becomes PackageFiles\Res\*, and the steps below strip the "*" and the "\"
  // to leave the folder PackageFiles\Res.
  for (wchar_t c : path.substr(root.size())) {
    if (c == L'\\' && (relative.empty() || relative.back() == L'\\')) continue;
    relative += c;
  }
  bool directory = false;
  // A trailing "*", a trailing "\", or both mark a folder.
  if (!relative.empty() && relative.back() == L'*') {
    relative.pop_back();
    directory = true;
  }
  if (!relative.empty() && relative.back() == L'\\') {
    relative.pop_back();
    directory = true;
  }
  // The root itself names nothing to check.
  if (relative.empty()) return;
  const std::wstring folded = FoldPath(relative);
  const bool isFile = package_.files.count(folded) != 0;
  const bool isDirectory = package_.directories.count(folded) != 0;
  // A folder reference must name a folder, while a plain reference may name either a file or a
  // folder.
  if (directory ? isDirectory : (isFile || isDirectory)) return;
  Add(RowOf(element), true,
      Quoted(attribute) + " names " + Quoted(ToUtf8(relative)) + " in the extraction "
          "directory, but the package holds no such " + (directory ? "folder" : "file"));
}

void CProductCheck::CheckLogo() {
  static const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!package_.hasLogo) {
    Add(0, false, "the package has no logo \"" + ToUtf8(kCheckedLogoPath) +
                      "\" (letter case aside): the dialog shows none");
  } else if (package_.logo.size() < sizeof kPngSignature ||
             !std::equal(std::begin(kPngSignature), std::end(kPngSignature),
                         package_.logo.begin())) {
    Add(0, false,
        "the logo \"" + ToUtf8(kCheckedLogoPath) + "\" is not a PNG: the dialog shows none");
  }
}

}  // namespace

// A new checker is made per call, so findings and kinds never carry over between calls.
std::vector<CheckFinding> CheckProduct(const PackageView& package) {
  return CProductCheck(package).Run();
}
