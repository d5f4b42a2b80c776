/*
 * Keeps a script's key/value entries as elements of an XML document and finds them through a hash
 * index from key to element. Set changes the text of an indexed element, or appends a new element
 * and indexes it. Lookup reads an element's text through the index. Release frees the document and
 * empties the index together, so the index never points into a freed document.
 */
#include "script/script_dictionary.h"

#include <cstring>
#include <new>

CScriptDictionary::~CScriptDictionary() { Release(); }

ResultCode CScriptDictionary::Create(XmlEncoding encoding) {
  // Create starts over, dropping any earlier document together with its index.
  Release();
  return XmlNewDocument(encoding, &document_);
}

void CScriptDictionary::Release() {
  if (document_) XmlRelease(document_);
  document_ = nullptr;
  index_.clear();
}

ResultCode CScriptDictionary::Set(const char* key, const char* text) {
  if (!document_ || !key) return kErrInvalidArg;
  try {
    auto found = index_.find(key);
    if (found != index_.end()) {
      // An existing key keeps its place in the document; only its text changes.
      return text ? XmlSetText(found->second, text) : kOk;
    }
    XmlNode entry = nullptr;
    const ResultCode result = XmlAddChildElement(document_, key, text, &entry);
    if (result != kOk) return result;
    index_.emplace(key, entry);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}

bool CScriptDictionary::Lookup(const char* key, const char** text) const {
  return key && Lookup(key, std::strlen(key), text);
}

bool CScriptDictionary::Lookup(const char* key, size_t keyLength, const char** text) const {
  if (!key || !text) return false;
  try {
    // The explicit length lets a name be looked up where it sits in the script's text, without a
    // terminator of its own.
    auto found = index_.find(std::string(key, keyLength));
    if (found == index_.end()) return false;
    const char* value = nullptr;
    XmlGetText(found->second, &value);
    *text = value ? value : "";
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
