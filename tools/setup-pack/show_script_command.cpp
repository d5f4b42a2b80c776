// setup-pack show-script: what a setup script becomes on a user's machine.
//
// Loads and expands the script with the folders of a standard English
// Windows of the chosen bitness, then prints the values and the expanded
// action lists as UTF-8. Errors say what failed: the undefined macro, the
// missing ")", the row and column of bad XML.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/dual_string.h"
#include "base/language.h"
#include "command.h"
#include "script/macro_expansion.h"
#include "script/path_macros.h"
#include "script/setup_script.h"
#include "script/xml_escape.h"
#include "script_messages.h"
#include "tool_io.h"

namespace {

constexpr char kUsage[] =
    "usage: setup-pack show-script SCRIPT [--language zh_cn|en_us|zh_tw]\n"
    "                              [--windows win64|win32] [--define NAME=VALUE]...\n"
    "\n"
    "Loads SCRIPT, expands its macros as setup would on a standard English\n"
    "Windows, and prints the values and the expanded action lists (UTF-8).\n"
    "\n"
    "  --language  the user's language (default en_us)\n"
    "  --windows   64-bit Windows (default) or 32-bit Windows\n"
    "  --define    replaces a built-in macro (pf, pf32, pf64, sys, sys32, sys64,\n"
    "              win, userappdata, commonappdata, usercommon, userprograms,\n"
    "              commonprograms, srcroot, userdesktop, commondesktop, srcexe,\n"
    "              language) or adds one; the script's own values still win\n"
    "\n"
    "exit status: 0 expanded, 1 the script has an error, 2 wrong usage\n";

// The extraction root handed to DefinePathMacros. It ends in a backslash.
constexpr char kDefaultRoot[] =
    "C:\\Users\\User\\AppData\\Local\\Temp\\BrannicV2Package_00000000\\";
// FindElement looks at no more children of "Config" than this.
constexpr uint32_t kConfigChildrenSetupReads = 128;

// Filled by ParseOptions. Defaults are en_us and 64-bit Windows. The defines keep their
// command-line order and are applied in that order after the path macros.
struct Options {
  std::string script;
  LanguageCode language = LangEnUs;
  bool win64 = true;
  std::vector<std::pair<std::string, std::string>> defines;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "setup-pack show-script: %s\n%s", message.c_str(), kUsage);
  return kExitUsage;
}

// 0 when parsed; otherwise the exit code.
int ParseOptions(int argc, char** argv, Options* options) {
  // Each option takes the next argument. An option given as the last argument has no value and
  // falls through to the unexpected-argument branch, so "show-script a.xml --language" fails with
  // "unexpected argument '--language'".
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--language" && hasValue) {
      // The ++i moves past the value first, so argv[i] in the message is the rejected value.
      if (!LanguageCodeFromText(argv[++i], &options->language)) {
        return UsageError(std::string("unknown language '") + argv[i] + "'");
      }
    } else if (arg == "--windows" && hasValue) {
      const std::string windows = argv[++i];
      if (windows != "win64" && windows != "win32") {
        return UsageError("unknown Windows '" + windows + "'");
      }
      // A later --windows replaces an earlier one.
      options->win64 = windows == "win64";
    } else if (arg == "--define" && hasValue) {
      const std::string define = argv[++i];
      // Splits at the first '=', so "a=b=c" gives the name "a" and the value "b=c". An empty value
      // ("a=") is accepted, but an empty name is rejected.
      const size_t equals = define.find('=');
      if (equals == std::string::npos || equals == 0) {
        return UsageError("--define needs NAME=VALUE, got '" + define + "'");
      }
      options->defines.emplace_back(define.substr(0, equals), define.substr(equals + 1));
    } else if (arg.compare(0, 2, "--") == 0 || !options->script.empty()) {
      // Any unknown "--" argument, or a second script path, is a usage error: only one script is
      // accepted.
      return UsageError("unexpected argument '" + arg + "'");
    } else {
      options->script = arg;
    }
  }
  // 0 means success, which lets the caller treat any nonzero result as the exit code.
  return options->script.empty() ? UsageError("no script given") : 0;
}

std::string Escaped(const std::string& text) {
  std::unique_ptr<char[]> escaped;
  // Falls back to the unescaped text when escaping fails or yields no buffer.
  return EscapeXmlText(text.c_str(), &escaped) == kOk && escaped ? escaped.get() : text;
}

int ScriptError(const Options& options, const char* step, ResultCode code,
                const ScriptFailure& failure, uint32_t codePage) {
  // The code is printed in hex together with its name, or "system error" when ResultCodeName has
  // none. The exit status is always kExitBadInput.
  const char* meaning = ResultCodeName(code);
  std::fprintf(stderr, "setup-pack show-script: %s: %s failed with 0x%08X (%s): %s\n",
               options.script.c_str(), step, static_cast<unsigned>(code),
               meaning ? meaning : "system error", DescribeScriptFailure(failure, codePage).c_str());
  return kExitBadInput;
}

// The document is parsed already: listing fails only without memory, and
// then shows nothing.
std::vector<XmlNode> ChildElements(XmlNode node) {
  std::vector<XmlNode> children;
  // A failed listing is cleared so that partial results are never printed.
  if (XmlListChildElements(node, &children) != kOk) children.clear();
  return children;
}

void PrintValues(const CSetupScript& script) {
  std::printf("values:\n");
  // Each child of the values document is one entry: the element name is the key and its text is
  // the value, both converted from the script's code page.
  for (XmlNode entry : ChildElements(script.Values().Document())) {
    const char* key = nullptr;
    const char* text = nullptr;
    XmlGetName(entry, &key);
    XmlGetText(entry, &text);
    std::printf("  %s = %s\n", ScriptTextAsUtf8(key, script.CodePage()).c_str(),
                ScriptTextAsUtf8(text, script.CodePage()).c_str());
  }
}

void PrintElement(XmlNode element, uint32_t codePage, int indent) {
  const char* name = nullptr;
  const char* text = nullptr;
  XmlGetName(element, &name);
  XmlGetText(element, &text);
  std::string line = std::string(indent, ' ') + "<" + ScriptTextAsUtf8(name, codePage);
  const char* attribute = nullptr;
  const char* value = nullptr;
  // Attributes are read by index until XmlGetAttributeAt stops returning kOk.
  for (uint32_t i = 0; XmlGetAttributeAt(element, i, &attribute, &value) == kOk; ++i) {
    line += " " + ScriptTextAsUtf8(attribute, codePage) + "=\"" + Escaped(ScriptTextAsUtf8(value, codePage)) + "\"";
  }
  const std::vector<XmlNode> children = ChildElements(element);
  // An element with no text and no children is printed self-closing.
  if (!text && children.empty()) {
    std::printf("%s/>\n", line.c_str());
    return;
  }
  // The text goes on the same line as the opening tag, and children follow two spaces deeper. No
  // closing tag is printed.
  std::printf("%s>%s\n", line.c_str(), text ? Escaped(ScriptTextAsUtf8(text, codePage)).c_str() : "");
  for (XmlNode child : children) PrintElement(child, codePage, indent + 2);
}

void PrintActionLists(const CSetupScript& script) {
  XmlNode root = nullptr;
  // Without a "Config" element there are no sections and no lists are printed.
  if (XmlFindChildElement(script.ExpandedDocument(), "Config", &root) != kOk) root = nullptr;
  const std::vector<XmlNode> sections = root ? ChildElements(root) : std::vector<XmlNode>();
  for (XmlNode section : sections) {
    const char* name = nullptr;
    const char* listName = nullptr;
    XmlGetName(section, &name);
    // Only children named "Action" are action lists; other sections are skipped.
    if (std::strcmp(name, "Action") != 0) continue;
    if (XmlGetAttribute(section, "name", &listName) == kOk) {
      std::printf("\naction list \"%s\":\n", ScriptTextAsUtf8(listName, script.CodePage()).c_str());
    } else {
      std::printf("\naction list without a name:\n");
    }
    for (XmlNode element : ChildElements(section)) PrintElement(element, script.CodePage(), 2);
  }
  // The lists have already been printed in full at this point. The warning only explains that
  // setup, which reads at most kConfigChildrenSetupReads children, would find none of them.
  if (sections.size() > kConfigChildrenSetupReads) {
    std::printf("\nwarning: \"Config\" has %u child elements; setup finds its action lists only "
                "when it has at most %u, so this script would install nothing\n",
                static_cast<unsigned>(sections.size()),
                static_cast<unsigned>(kConfigChildrenSetupReads));
  }
}

int RunShowScript(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  Options options;
  if (const int exitCode = ParseOptions(argc, argv, &options)) return exitCode;

  std::vector<unsigned char> bytes;
  std::string reason;
  // The whole file is read as raw bytes, with the path taken as UTF-8.
  if (!ReadFileUtf8(options.script, &bytes, &reason)) {
    ReportError("show-script: " + options.script, reason);
    return kExitBadInput;
  }
  CSetupScript script(options.language);
  ScriptFailure failure;
  ResultCode result = script.LoadText(bytes.data(), bytes.size(), &failure);
  if (result != kOk) return ScriptError(options, "loading", result, failure, script.CodePage());

  CStandardFolders folders(options.win64);
  // The path macros must be defined before the --define values so that those can replace
  // built-ins, and both must be in place before Expand.
  script.DefinePathMacros(kDefaultRoot, &folders);
  for (const auto& define : options.defines) {
    // The value is converted from UTF-8 into the script's encoding. A failure here is reported as
    // wrong usage (exit 2), because the text came from the command line.
    if (script.SetMacro(define.first.c_str(), CDualString(define.second.c_str(), kCodePageUtf8)) !=
        kOk) {
      return UsageError("cannot define '" + define.first + "' in the script's encoding");
    }
  }
  result = script.Expand(&failure);
  if (result != kOk) return ScriptError(options, "expanding", result, failure, script.CodePage());

  PrintValues(script);
  PrintActionLists(script);
  return kExitOk;
}

// Registers the command while static objects are initialized, pairing its name and summary with
// RunShowScript.
const CommandRegistrar kShowScript({"show-script", "print a setup script as setup expands it",
                                    RunShowScript});

}  // namespace
