// CSetupScript: the setup script after extraction, its value dictionaries in
// the user's language and its expanded document.
//
// Driven in this order: Load, DefinePathMacros, Expand; afterwards only read
// (GetString, FindElement). Before Expand succeeds GetString finds only the
// built-in macros and FindElement finds nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>

#include "base/dual_string.h"
#include "base/language.h"
#include "base/ref_object.h"
#include "base/result_codes.h"
#include "script/script_dictionary.h"
#include "script/script_failure.h"
#include "script/script_node.h"
#include "script/xml.h"

class CFolderSource;

class CSetupScript : public CRefObject {
 public:
  // The language is the system's, taken again at every Reset.
  CSetupScript();
  // A fixed language, kept across Reset (tools and tests).
  explicit CSetupScript(LanguageCode language);
  ~CSetupScript() override;

  // Defines the built-in macros from the machine's folders; see
  // path_macros.h. True when every macro was defined.
  virtual bool DefinePathMacros(const char* root);
  // The same with the folders of `folders`.
  bool DefinePathMacros(const char* root, CFolderSource* folders);

  // Reads the script file (`path` in the system's ANSI code page) and
  // collects the script's values for the macros. Replaces everything loaded
  // before. `failure` (optional) says what went wrong.
  [[nodiscard]] ResultCode Load(const char* path, ScriptFailure* failure = nullptr);
  // The same with a wide path: names outside the ANSI code page work too.
  [[nodiscard]] ResultCode Load(const wchar_t* path, ScriptFailure* failure = nullptr);
  // The same for a script already in memory.
  [[nodiscard]] ResultCode LoadText(const void* bytes, size_t length, ScriptFailure* failure = nullptr);

  // Substitutes every "$(name)" and parses the result; see macro_expansion.h.
  [[nodiscard]] ResultCode Expand(ScriptFailure* failure = nullptr);

  // kErrNotFound (out unchanged) when there is no value of that key.
  [[nodiscard]] ResultCode GetString(const char* key, CDualString* out) const;

  // A new node tree for the first child of "Config" with this element name
  // and this "name" attribute (either may be null: any). Null when nothing
  // matches, before Expand, or when "Config" has more than 128 children.
  std::unique_ptr<CScriptNode> FindElement(const char* name, const char* value) const;

  // Drops everything loaded.
  void Reset();

  // Sets a built-in macro in the macro and the value dictionary: `text` is in
  // the script's code page. kErrInvalidArg before a script is loaded.
  [[nodiscard]] ResultCode SetMacro(const char* name, const char* text);
  // The same with a value converted to the script's code page; kErrBadData
  // when it cannot be.
  [[nodiscard]] ResultCode SetMacro(const char* name, const CDualString& value);

  XmlEncoding Encoding() const { return encoding_; }
  LanguageCode Language() const { return language_; }
  uint32_t CodePage() const { return CodePageOfEncoding(encoding_); }
  // Read-only views for tools: the values after expansion, the expanded
  // document (null before Expand succeeds).
  const CScriptDictionary& Values() const { return valueDict_; }
  XmlNode ExpandedDocument() const { return expandedDoc_; }

 private:
  [[nodiscard]] ResultCode ReadFile(FILE* file, ScriptFailure* failure);
  [[nodiscard]] ResultCode ParseSource(ScriptFailure* failure);
  [[nodiscard]] ResultCode ParseExpanded(const char* text, size_t length, ScriptFailure* failure);
  [[nodiscard]] ResultCode CollectValues(XmlNode document, CScriptDictionary* dictionary,
                           ScriptFailure* failure) const;
  [[nodiscard]] ResultCode CollectSection(XmlNode section, bool localized, CScriptDictionary* dictionary) const;
  void ReleaseDocument(XmlNode* document);

  bool fixedLanguage_ = false;
  std::unique_ptr<char[]> rawText_;
  uint32_t rawLength_ = 0;
  XmlNode sourceDoc_ = nullptr;
  XmlNode expandedDoc_ = nullptr;
  CScriptDictionary macroDict_;
  CScriptDictionary valueDict_;
  XmlEncoding encoding_ = XmlEncodingOther;
  LanguageCode language_ = LangEnUs;
};
