// CScriptNode: one element of the expanded setup script, as the run loop and
// the actions read it.
//
// A tree of nodes is built by CSetupScript::FindElement and belongs to its
// caller; its elements are borrowed from the script, so the tree is valid
// only while the script keeps its expanded document. Texts are converted
// from the script's encoding (CodePageOfEncoding) into CDualString, whose
// narrow form is then in that same code page.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dual_string.h"
#include "base/language.h"
#include "base/ref_object.h"
#include "base/result_codes.h"
#include "script/xml.h"

// Told the name of every attribute a node is asked for, present or not. The
// attribute tables of the action kinds are tested against what each kind
// really asks its element for.
class CAttributeReadObserver {
 public:
  virtual void OnAttributeRead(const char* name) = 0;

 protected:
  ~CAttributeReadObserver() = default;
};

class CScriptNode : public CRefObject {
 public:
  // Builds the node for `element` and, recursively, one child node per child
  // element. Null when memory runs out.
  static std::unique_ptr<CScriptNode> Build(XmlNode element, XmlEncoding encoding,
                                            LanguageCode language, CScriptNode* parent = nullptr);

  ~CScriptNode() override;

  // kErrNoAttribute (out unchanged) when the element lacks the attribute.
  [[nodiscard]] ResultCode GetAttribute(const char* name, CDualString* out) const;
  // A signed decimal number ("%d", leading blanks skipped); the default when
  // the attribute is missing or does not start with a number.
  int32_t GetAttributeInt(const char* name, int32_t defaultValue) const;
  // True when the value equals "true" in any letter case; the default when
  // the attribute is missing.
  bool GetAttributeBool(const char* name, bool defaultValue) const;
  // The unconverted document text, or `defaultValue` when missing.
  const char* GetAttributeRaw(const char* name, const char* defaultValue) const;

  // The element's own text when it has one; otherwise the text of its
  // children named after the node's language (a later one wins). Always 0;
  // `out` is unchanged when nothing matched. The language mapping is the
  // node's own: 1 "en_us", 2 "zh_tw", 4 to 11 nothing, every other code
  // "zh_cn" (so French reads "zh_cn" and German nothing).
  ResultCode GetLocalizedText(CDualString* out) const;

  const char* GetName() const;
  CScriptNode* FindChild(const char* name) const;

  // Iteration over the children with a cursor kept in the node.
  CScriptNode* First();
  CScriptNode* Next();
  uint32_t GetCount() const { return static_cast<uint32_t>(children_.size()); }
  CScriptNode* ChildAt(uint32_t index) const;

  CScriptNode* Parent() const { return parent_; }
  XmlNode Element() const { return element_; }
  // Null (the default) to stop telling; the observer is borrowed.
  void SetReadObserver(CAttributeReadObserver* observer) { readObserver_ = observer; }
  XmlEncoding Encoding() const { return encoding_; }
  LanguageCode Language() const { return language_; }

 private:
  CScriptNode(XmlNode element, XmlEncoding encoding, LanguageCode language, CScriptNode* parent);

  XmlNode element_;
  XmlEncoding encoding_;
  LanguageCode language_;
  CScriptNode* parent_;
  std::vector<std::unique_ptr<CScriptNode>> children_;
  int32_t cursor_ = 0;
  CAttributeReadObserver* readObserver_ = nullptr;
};
