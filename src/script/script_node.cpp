/*
 * Mirrors a script's XML element tree as a tree of CScriptNode objects. The tree is built once;
 * each node owns its children and knows its parent, the script's encoding and the language.
 * Attribute getters tell an optional observer each name asked for, then convert the value to a
 * CDualString in the encoding's code page or parse it as a number or boolean. GetLocalizedText
 * prefers an element's own text, and otherwise looks in a child named for the language. First and
 * Next walk the children with a cursor kept in the node.
 */
#include "script/script_node.h"

#include <cstring>
#include <new>

#include "base/ascii.h"

namespace {

// The language element a node's GetLocalizedText looks for; null when the
// code has none.
const char* NodeLanguageElement(LanguageCode language) {
  // LangEnUs and LangZhTw have their own elements. Codes from LangRussian through 11 have none,
  // and every other code falls back to "zh_cn".
  const uint32_t code = language;
  if (code == LangEnUs) return "en_us";
  if (code == LangZhTw) return "zh_tw";
  if (code >= LangRussian && code <= 11) return nullptr;
  return "zh_cn";
}

// Blank means a space or any character from tab through carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a signed decimal number at the start of `text` (after blanks) the way
// the C runtime's "%d" does, wrapping instead of overflowing.
bool ParseDecimal(const char* text, int32_t* value) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  // One sign is allowed. A sign with no digit after it fails.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (*text < '0' || *text > '9') return false;
  uint32_t magnitude = 0;
  // Overflow wraps modulo 2^32, so "4294967297" gives 1. Anything after the digits is ignored, so
  // "12px" gives 12.
  for (; *text >= '0' && *text <= '9'; ++text) magnitude = magnitude * 10u + (*text - '0');
  if (negative) magnitude = 0u - magnitude;
  *value = static_cast<int32_t>(magnitude);
  return true;
}

}  // namespace

CScriptNode::CScriptNode(XmlNode element, XmlEncoding encoding, LanguageCode language,
                         CScriptNode* parent)
    : element_(element), encoding_(encoding), language_(language), parent_(parent) {}

CScriptNode::~CScriptNode() = default;

std::unique_ptr<CScriptNode> CScriptNode::Build(XmlNode element, XmlEncoding encoding,
                                                LanguageCode language, CScriptNode* parent) {
  // A null element, a failed allocation or listing, or any failing child makes the whole result
  // null. The unique_ptrs free the nodes built so far.
  if (!element) return nullptr;
  std::unique_ptr<CScriptNode> node(
      new (std::nothrow) CScriptNode(element, encoding, language, parent));
  if (!node) return nullptr;
  std::vector<XmlNode> elements;
  if (XmlListChildElements(element, &elements) != kOk) return nullptr;
  try {
    // Reserving first means the push_back calls below never need to grow the vector.
    node->children_.reserve(elements.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (XmlNode childElement : elements) {
    // node.get() stays valid as the child's parent, because moving the unique_ptr does not move
    // the node itself.
    std::unique_ptr<CScriptNode> child = Build(childElement, encoding, language, node.get());
    if (!child) return nullptr;
    node->children_.push_back(std::move(child));
  }
  return node;
}

ResultCode CScriptNode::GetAttribute(const char* name, CDualString* out) const {
  if (!out) return kErrInvalidArg;
  // The observer hears of every attribute asked for, whether it is present or not.
  if (readObserver_) readObserver_->OnAttributeRead(name);
  const char* value = nullptr;
  const ResultCode result = XmlGetAttribute(element_, name, &value);
  if (result != kOk) return result;
  const uint32_t codePage = CodePageOfEncoding(encoding_);
  out->Assign(value, codePage, codePage);
  return kOk;
}

int32_t CScriptNode::GetAttributeInt(const char* name, int32_t defaultValue) const {
  const char* value = GetAttributeRaw(name, nullptr);
  int32_t number = 0;
  // A missing or non-numeric attribute gives defaultValue. "abc" gives the default, and " -7"
  // gives -7.
  return value && ParseDecimal(value, &number) ? number : defaultValue;
}

bool CScriptNode::GetAttributeBool(const char* name, bool defaultValue) const {
  const char* value = GetAttributeRaw(name, nullptr);
  // Any present value other than "true", in any letter case, reads as false, "1" and "yes"
  // included. Only a missing attribute gives defaultValue.
  return value ? AsciiEqualsIgnoreCase(value, "true") : defaultValue;
}

const char* CScriptNode::GetAttributeRaw(const char* name, const char* defaultValue) const {
  if (readObserver_) readObserver_->OnAttributeRead(name);
  const char* value = nullptr;
  return XmlGetAttribute(element_, name, &value) == kOk ? value : defaultValue;
}

ResultCode CScriptNode::GetLocalizedText(CDualString* out) const {
  if (!out) return kErrInvalidArg;
  const char* text = nullptr;
  if (XmlGetText(element_, &text) == kOk && text) {
    const uint32_t codePage = CodePageOfEncoding(encoding_);
    out->Assign(text, codePage, codePage);
    return kOk;
  }
  const char* languageElement = NodeLanguageElement(language_);
  // When the language has no element, out is left as it was and the call still answers kOk.
  if (!languageElement) return kOk;
  for (const auto& child : children_) {
    const char* name = child->GetName();
    // Every matching child is read, so when several share the language's name, the last one's text
    // is what stays in out.
    if (name && std::strcmp(name, languageElement) == 0) child->GetLocalizedText(out);
  }
  return kOk;
}

const char* CScriptNode::GetName() const {
  const char* name = nullptr;
  return XmlGetName(element_, &name) == kOk ? name : nullptr;
}

CScriptNode* CScriptNode::FindChild(const char* name) const {
  if (!name) return nullptr;
  for (const auto& child : children_) {
    const char* childName = child->GetName();
    if (childName && std::strcmp(childName, name) == 0) return child.get();
  }
  return nullptr;
}

CScriptNode* CScriptNode::First() {
  cursor_ = 0;
  // First resets the cursor, so the walk over the children starts again.
  return ChildAt(0);
}

CScriptNode* CScriptNode::Next() {
  // The cursor stops at children_.size(), so once past the end Next keeps answering null.
  if (static_cast<uint32_t>(cursor_) < children_.size()) ++cursor_;
  return ChildAt(static_cast<uint32_t>(cursor_));
}

CScriptNode* CScriptNode::ChildAt(uint32_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}
