/*
 * Holds one setup script from raw bytes to expanded document. Load or LoadText resets everything,
 * reads the bytes into a zero-terminated buffer, parses them and collects the script's sections
 * into the macro dictionary. SetMacro, which DefinePathMacros reaches through ScriptMacroSink,
 * adds built-in entries to both dictionaries. Expand substitutes macros in the raw text using the
 * macro dictionary, parses the result and collects its sections into the value dictionary that
 * GetString reads. FindElement hands out node trees over the expanded document, so a later Load,
 * Expand or Reset releases what those trees borrow.
 */
#include "script/setup_script.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/c_format.h"
#include "base/file_system.h"
#include "base/scoped_file.h"
#include "script/macro_expansion.h"
#include "script/path_macros.h"
#include "script/system_language.h"

namespace {

constexpr char kRootElement[] = "Config";
// FindElement lists the children of "Config" into an array of this size.
constexpr uint32_t kMaxConfigChildren = 128;

// Records the problem only when the caller passed a failure record; the code is returned either
// way, so each error path stays a single return.
ResultCode Fail(ScriptFailure* failure, ScriptProblem problem, ResultCode code) {
  if (failure) failure->problem = problem;
  return code;
}

bool NameIs(XmlNode element, const char* expected) {
  const char* name = nullptr;
  return XmlGetName(element, &name) == kOk && std::strcmp(name, expected) == 0;
}

// Null both for a null document and when there is no "Config" element, since the lookup succeeds
// with a null child when nothing matches.
XmlNode FindRoot(XmlNode document) {
  XmlNode root = nullptr;
  return document && XmlFindChildElement(document, kRootElement, &root) == kOk ? root : nullptr;
}

}  // namespace

CSetupScript::CSetupScript() { Reset(); }

CSetupScript::CSetupScript(LanguageCode language) : fixedLanguage_(true), language_(language) {
  Reset();
}

CSetupScript::~CSetupScript() { Reset(); }

void CSetupScript::Reset() {
  rawText_.reset();
  rawLength_ = 0;
  ReleaseDocument(&sourceDoc_);
  ReleaseDocument(&expandedDoc_);
  macroDict_.Release();
  valueDict_.Release();
  if (!fixedLanguage_) language_ = CurrentSystemLanguage();
  encoding_ = XmlEncodingOther;
}

// Nulls the handle so that a later Reset or Expand does not release the same document twice.
void CSetupScript::ReleaseDocument(XmlNode* document) {
  if (*document) XmlRelease(*document);
  *document = nullptr;
}

ResultCode CSetupScript::Load(const char* path, ScriptFailure* failure) {
  Reset();
  // A null path opens nothing, and ReadFile turns the missing file into ScriptProblemCannotOpen.
  ScopedFile file(path ? std::fopen(path, "rb") : nullptr);
  const ResultCode result = ReadFile(file.Get(), failure);
  return result == kOk ? ParseSource(failure) : result;
}

ResultCode CSetupScript::Load(const wchar_t* path, ScriptFailure* failure) {
  Reset();
  ScopedFile file(OpenFileWide(path, "rb"));
  const ResultCode result = ReadFile(file.Get(), failure);
  return result == kOk ? ParseSource(failure) : result;
}

ResultCode CSetupScript::LoadText(const void* bytes, size_t length, ScriptFailure* failure) {
  Reset();
  // A null buffer is accepted only with length zero, which then parses a text of one zero byte.
  if (!bytes && length) return kErrInvalidArg;
  // The limit keeps both length + 1 and rawLength_ within 32 bits, as ReadFile does.
  if (length > UINT32_MAX - 1) return Fail(failure, ScriptProblemNoMemory, kErrNoMemory);
  rawText_.reset(new (std::nothrow) char[length + 1]());
  if (!rawText_) return Fail(failure, ScriptProblemNoMemory, kErrNoMemory);
  if (length) std::memcpy(rawText_.get(), bytes, length);
  rawLength_ = static_cast<uint32_t>(length);
  return ParseSource(failure);
}

ResultCode CSetupScript::ReadFile(FILE* file, ScriptFailure* failure) {
  if (!file) return Fail(failure, ScriptProblemCannotOpen, kErrOpenFailed);
  if (std::fseek(file, 0, SEEK_END) != 0) {
    return Fail(failure, ScriptProblemCannotRead, kErrReadShort);
  }
  const long length = std::ftell(file);
  // ftell reports failure as -1; larger sizes are refused so that rawLength_ and the extra
  // terminator fit.
  if (length < 0 || static_cast<unsigned long>(length) > UINT32_MAX - 1 ||
      std::fseek(file, 0, SEEK_SET) != 0) {
    return Fail(failure, ScriptProblemCannotRead, kErrReadShort);
  }
  rawText_.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]());
  if (!rawText_) return Fail(failure, ScriptProblemNoMemory, kErrNoMemory);
  const size_t read = std::fread(rawText_.get(), 1, static_cast<size_t>(length), file);
  // rawLength_ keeps the count actually read even on a short read, but the load fails then.
  rawLength_ = static_cast<uint32_t>(read);
  if (read != static_cast<size_t>(length)) {
    return Fail(failure, ScriptProblemCannotRead, kErrReadShort);
  }
  return kOk;
}

// Drops a byte order mark, parses the text and collects the script's values
// for the macros.
ResultCode CSetupScript::ParseSource(ScriptFailure* failure) {
  // Only the UTF-8 mark and the two-byte FE FF mark are dropped; any other leading bytes reach the
  // parser as they are.
  static const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
  static const unsigned char kUtf16BigEndianMark[] = {0xFE, 0xFF};
  size_t mark = 0;
  if (rawLength_ >= 3 && std::memcmp(rawText_.get(), kUtf8Mark, 3) == 0) {
    mark = 3;
  } else if (rawLength_ >= 2 && std::memcmp(rawText_.get(), kUtf16BigEndianMark, 2) == 0) {
    mark = 2;
  }
  // Shifting the text left leaves the last mark bytes holding old text; zeroing them puts the
  // terminator right after the new length. Example: 10 bytes starting EF BB BF become 7, bytes 7
  // to 9 are zeroed, and byte 10 was already zero from the allocation.
  if (mark) {
    std::memmove(rawText_.get(), rawText_.get() + mark, rawLength_ - mark);
    rawLength_ -= static_cast<uint32_t>(mark);
    std::memset(rawText_.get() + rawLength_, 0, mark);
  }

  ResultCode result = XmlParseBuffer(rawText_.get(), rawLength_, &sourceDoc_,
                                     failure ? &failure->xml : nullptr);
  if (result != kOk) {
    return Fail(failure, result == kErrBadXml ? ScriptProblemBadXml : ScriptProblemNoMemory,
                result);
  }
  // Fails when the first node is not an XML declaration; an unknown declared encoding still
  // succeeds as XmlEncodingOther, whose code page is 0.
  result = XmlGetEncoding(sourceDoc_, &encoding_);
  if (result != kOk) return Fail(failure, ScriptProblemNoDeclaration, result);
  // SetMacro treats a created macro dictionary as the sign that a script is loaded, so these are
  // created only after parsing and the declaration check succeed.
  if ((result = macroDict_.Create(encoding_)) != kOk ||
      (result = valueDict_.Create(encoding_)) != kOk) {
    return Fail(failure, ScriptProblemNoMemory, result);
  }
  return CollectValues(sourceDoc_, &macroDict_, failure);
}

ResultCode CSetupScript::CollectValues(XmlNode document, CScriptDictionary* dictionary,
                                       ScriptFailure* failure) const {
  // Sections are read in document order, so when two sections define the same key, the later
  // section makes the last Set; other children of "Config" are skipped.
  const XmlNode root = FindRoot(document);
  if (!root) return Fail(failure, ScriptProblemNoConfig, kErrInvalidArg);
  std::vector<XmlNode> sections;
  ResultCode result = XmlListChildElements(root, &sections);
  for (size_t i = 0; result == kOk && i < sections.size(); ++i) {
    if (NameIs(sections[i], "SetupInfo") || NameIs(sections[i], "CustomInfo")) {
      result = CollectSection(sections[i], false, dictionary);
    } else if (NameIs(sections[i], "CustomString") || NameIs(sections[i], "ActionDescString")) {
      result = CollectSection(sections[i], true, dictionary);
    }
  }
  // Any failure, including one from a dictionary Set, is reported as ScriptProblemNoMemory.
  return result == kOk ? kOk : Fail(failure, ScriptProblemNoMemory, result);
}

// Value sections: each child is an entry. Localized sections: each child is a
// key whose value is the text of its child named after the language; a key
// without that child is not defined here (no other language stands in).
ResultCode CSetupScript::CollectSection(XmlNode section, bool localized,
                                        CScriptDictionary* dictionary) const {
  const char* languageElement = LanguageCodeText(language_);
  std::vector<XmlNode> entries;
  std::vector<XmlNode> texts;
  ResultCode result = XmlListChildElements(section, &entries);
  for (size_t i = 0; result == kOk && i < entries.size(); ++i) {
    const char* key = nullptr;
    const char* text = nullptr;
    // The key is the entry's element name; its value is the entry's first child when that child is
    // text, and null otherwise.
    XmlGetName(entries[i], &key);
    if (!localized) {
      XmlGetText(entries[i], &text);
      result = dictionary->Set(key, text);
      continue;
    }
    // The same vector serves every entry; XmlListChildElements clears it first.
    result = XmlListChildElements(entries[i], &texts);
    for (size_t j = 0; result == kOk && j < texts.size(); ++j) {
      if (!NameIs(texts[j], languageElement)) continue;
      XmlGetText(texts[j], &text);
      result = dictionary->Set(key, text);
    }
  }
  return result;
}

ResultCode CSetupScript::Expand(ScriptFailure* failure) {
  ReleaseDocument(&expandedDoc_);
  // Releasing first means a failed Expand leaves no expanded document, and FindElement then finds
  // nothing.
  if (!rawText_ || rawLength_ == 0 || !sourceDoc_) {
    return Fail(failure, ScriptProblemNothingLoaded, kErrBadData);
  }
  // Collecting the script's values again after DefinePathMacros makes the script's own Set the
  // last one for any key that both define.
  ResultCode result = CollectValues(sourceDoc_, &macroDict_, failure);
  if (result != kOk) return result;
  CMacroExpander expander(macroDict_, failure);
  // size_t{2} keeps the product from wrapping at 32 bits where size_t is wider, since rawLength_
  // can reach UINT32_MAX - 1; a 1000-byte script gives 2000.
  result = expander.Run(rawText_.get(), rawLength_, size_t{2} * rawLength_);
  if (result != kOk) return result;
  return ParseExpanded(expander.Text(), expander.Length(), failure);
}

ResultCode CSetupScript::ParseExpanded(const char* text, size_t length, ScriptFailure* failure) {
  // XmlParseBuffer reads up to the first zero byte within the bound, here length + 1 bytes.
  ResultCode result =
      XmlParseBuffer(text, length + 1, &expandedDoc_, failure ? &failure->xml : nullptr);
  if (result != kOk) {
    return Fail(failure, result == kErrBadXml ? ScriptProblemExpandedBadXml : ScriptProblemNoMemory,
                result);
  }
  // The expanded text must still begin with a declaration, but its encoding is discarded:
  // encoding_ and CodePage keep the source's.
  XmlEncoding encoding = XmlEncodingOther;
  result = XmlGetEncoding(expandedDoc_, &encoding);
  if (result != kOk) return Fail(failure, ScriptProblemExpandedNoDeclaration, result);
  // The value dictionary already holds the SetMacro entries, and the expanded sections are set
  // into it after them.
  return CollectValues(expandedDoc_, &valueDict_, failure);
}

ResultCode CSetupScript::GetString(const char* key, CDualString* out) const {
  if (!key || !out) return kErrInvalidArg;
  const char* text = nullptr;
  if (!valueDict_.Lookup(key, &text)) return kErrNotFound;
  out->Assign(text, CodePage(), CodePage());
  return kOk;
}

std::unique_ptr<CScriptNode> CSetupScript::FindElement(const char* name, const char* value) const {
  const XmlNode root = FindRoot(expandedDoc_);
  if (!root) return nullptr;
  // The count goes in as the array's capacity and comes back as the number of children found.
  XmlNode children[kMaxConfigChildren];
  uint32_t count = kMaxConfigChildren;
  if (XmlListChildElements(root, children, &count) != kOk) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (name && !NameIs(children[i], name)) continue;
    const char* attribute = nullptr;
    // When a value is given, an element without a "name" attribute is skipped rather than matched.
    if (value && (XmlGetAttribute(children[i], "name", &attribute) != kOk ||
                  std::strcmp(attribute, value) != 0)) {
      continue;
    }
    // Only the first match is built, and its tree borrows elements of expandedDoc_.
    return CScriptNode::Build(children[i], encoding_, language_);
  }
  return nullptr;
}

ResultCode CSetupScript::SetMacro(const char* name, const char* text) {
  if (!name || !*name || !text || !macroDict_.IsCreated()) return kErrInvalidArg;
  const ResultCode result = macroDict_.Set(name, text);
  // The value dictionary is set only when the macro dictionary took the entry; a failure there
  // leaves the macro entry in place.
  return result == kOk ? valueDict_.Set(name, text) : result;
}

ResultCode CSetupScript::SetMacro(const char* name, const CDualString& value) {
  // Converting a copy leaves the caller's value and its narrow form untouched.
  CDualString converted(value);
  if (!converted.IsEmpty() && converted.SetNarrowCodePage(CodePage()) != 1) return kErrBadData;
  return SetMacro(name, converted.Narrow());
}

namespace {

// Adapts the script to CMacroSink for the path-macro helpers: each definition goes through
// SetMacro and counts as defined only on kOk.
class ScriptMacroSink : public CMacroSink {
 public:
  explicit ScriptMacroSink(CSetupScript* script) : script_(script) {}
  uint32_t CodePage() const override { return script_->CodePage(); }
  bool DefineMacro(const char* name, const CDualString& value) override {
    return script_->SetMacro(name, value) == kOk;
  }

 private:
  CSetupScript* script_;
};

}  // namespace

bool CSetupScript::DefinePathMacros(const char* root) {
  // False also when the system folder source cannot be allocated.
  std::unique_ptr<CFolderSource> folders = CreateSystemFolderSource();
  return folders && DefinePathMacros(root, folders.get());
}

bool CSetupScript::DefinePathMacros(const char* root, CFolderSource* folders) {
  if (!root || !*root || !folders) return false;
  ScriptMacroSink sink(this);
  // Sixteen chars hold any int in decimal; the longest is 11 characters plus the terminator.
  char language[16];
  FormatText(language, sizeof language, "%d", static_cast<int>(Language()));
  // The && chain stops at the first failure and keeps the macros already defined. srcroot is read
  // in the ANSI code page, srcexe is the wide module path, and language is the decimal code in
  // UTF-8, for example "2" for code 2.
  return DefineFolderMacros(folders, &sink) &&
         sink.DefineMacro("srcroot", CDualString(root, kCodePageAnsi)) &&
         DefineDesktopMacros(folders, &sink) &&
         sink.DefineMacro("srcexe", CDualString(folders->ProgramFile())) &&
         sink.DefineMacro("language", CDualString(language, kCodePageUtf8));
}
