/*
 * Describe and Execute both start with ReadAttributes(0). It runs the kind's ReadKindAttributes
 * and remembers success in attributesValid_, so later calls skip reading again. Describe then
 * takes the kind's template text and lets CompleteDescription finish it. Execute hands over to
 * ExecuteKind. The Read helpers apply the attribute conventions to the borrowed node.
 * ReplacePlaceholders does the single left-to-right substitution that kinds can use.
 */
#include "actions/action.h"

#include <cwchar>
#include <string>

#include "script/script_node.h"

ResultCode CAction::ReadAttributes(int32_t force) {
  if (!node_) {
    attributesValid_ = false;
    return kErrInvalidArg;
  }
  // A failed read clears the flag, so the next call reads again. A force of 1 re-reads even after
  // success.
  if (attributesValid_ && force != 1) return kOk;
  const ResultCode result = ReadKindAttributes();
  attributesValid_ = result == kOk;
  return result;
}

ResultCode CAction::Describe(CScriptNode* descriptions, CSetupContext*, CDualString* text) {
  const ResultCode read = ReadAttributes(0);
  if (read != kOk) return read;
  const CScriptNode* templateNode = descriptions ? descriptions->FindChild(KindName()) : nullptr;
  // With no template or no output, the text is left as it was.
  if (!templateNode || !text) return kErrNoTemplate;
  // The template replaces the text, also when it has no text for the
  // language: a description of an earlier action must not show through.
  text->Clear();
  const ResultCode localized = templateNode->GetLocalizedText(text);
  if (localized != kOk) return localized;
  CompleteDescription(text);
  return kOk;
}

ResultCode CAction::Execute(CSetupContext*) {
  const ResultCode read = ReadAttributes(0);
  if (read != kOk) return read;
  return ExecuteKind();
}

ResultCode CAction::ReadRequiredText(const char* name, CDualString* out) const {
  // A missing attribute passes on GetAttribute's code; a present but empty value answers
  // kErrInvalidArg.
  const ResultCode result = node_->GetAttribute(name, out);
  if (result != kOk) return result;
  return out->IsEmpty() ? kErrInvalidArg : kOk;
}

void CAction::ReadOptionalText(const char* name, CDualString* out) const {
  (void)node_->GetAttribute(name, out);  // a missing attribute leaves the default
}

bool CAction::ReadBool(const char* name, bool defaultValue) const {
  return node_->GetAttributeBool(name, defaultValue);
}

int32_t CAction::ReadInt(const char* name, int32_t defaultValue) const {
  return node_->GetAttributeInt(name, defaultValue);
}

void ReplacePlaceholders(CDualString* text, std::initializer_list<Placeholder> placeholders) {
  if (!text || text->IsEmpty()) return;
  const std::wstring& source = text->WideString();
  std::wstring result;
  bool changed = false;
  // Example: "copy $[src] to $[dst]" with {"$[src]", "a$[dst]"}, {"$[dst]", "b"} becomes "copy
  // a$[dst] to b", because an inserted value is not scanned again.
  for (size_t i = 0; i < source.size();) {
    const Placeholder* hit = nullptr;
    for (const Placeholder& placeholder : placeholders) {
      const size_t length = std::wcslen(placeholder.name);
      // Empty names are skipped: they would match at every position without ever advancing i.
      if (length && source.compare(i, length, placeholder.name) == 0) {
        hit = &placeholder;
        break;
      }
    }
    if (!hit) {
      result += source[i++];
      continue;
    }
    // A null value removes the placeholder.
    result += hit->value ? hit->value : L"";
    i += std::wcslen(hit->name);
    changed = true;
  }
  // The result is built apart from the text, since source refers to the text's own string. The
  // text is only assigned when something was replaced.
  if (changed) text->Assign(result.c_str(), result.size());
}

const wchar_t* BoolText(bool value) { return value ? L"true" : L"false"; }

bool IsMeantFor64BitOnly(const CDualString& os) { return os.WideString() == L"os64"; }
