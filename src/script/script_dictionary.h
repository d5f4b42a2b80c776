// A key/value dictionary of the script model.
//
// The entries live in a small XML document (one top-level element per entry:
// name = key, text = value, in the script's encoding). Lookups go through an
// index so that a script with thousands of keys and references expands in
// time linear in its size.
#pragma once

#include <string>
#include <unordered_map>

#include "base/result_codes.h"
#include "script/xml.h"

class CScriptDictionary {
 public:
  CScriptDictionary() = default;
  ~CScriptDictionary();
  CScriptDictionary(const CScriptDictionary&) = delete;
  CScriptDictionary& operator=(const CScriptDictionary&) = delete;

  // A new, empty dictionary whose document declares `encoding`.
  [[nodiscard]] ResultCode Create(XmlEncoding encoding);
  void Release();
  bool IsCreated() const { return document_ != nullptr; }

  // Replaces the text of the entry with this key, or appends a new entry.
  // An entry without text gets one when first set with one; setting no text
  // (null) leaves an existing entry unchanged.
  [[nodiscard]] ResultCode Set(const char* key, const char* text);

  // True when the key has an entry; `text` is its value ("" when it has no
  // text).
  bool Lookup(const char* key, const char** text) const;
  bool Lookup(const char* key, size_t keyLength, const char** text) const;

  // The document holding the entries, in the order they were first set.
  XmlNode Document() const { return document_; }

 private:
  XmlNode document_ = nullptr;
  std::unordered_map<std::string, XmlNode> index_;
};
