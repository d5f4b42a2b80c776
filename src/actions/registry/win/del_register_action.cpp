/*
 * Reads and runs DelRegister in the view that Key64 selects. With a ValueName it deletes that one
 * value, and without one it deletes SubKey with its whole subtree; an action meant for other
 * Windows does nothing.
 */
#include "actions/registry/win/del_register_action.h"

#include <string>

#include "actions/registry/win/add_register_action.h"
#include "actions/registry/win/classes_key.h"
#include "actions/win/target_windows.h"
#include "base/win/registry.h"
#include "script/script_node.h"

ResultCode CDelRegisterAction::ReadKindAttributes() {
  ResultCode result = ReadRequiredText("Root", &root_);
  if (result != kOk) return result;
  result = ReadRequiredText("SubKey", &subKey_);
  if (result != kOk) return result;
  ReadOptionalText("ValueName", &valueName_);
  key64_ = ReadBool("Key64", false);
  ReadOptionalText("os", &os_);
  return kOk;
}

void CDelRegisterAction::CompleteDescription(CDualString* text) const {
  const std::wstring path = JoinedRegistryPath(root_, subKey_, valueName_);
  ReplacePlaceholders(text, {{L"$[path]", path.c_str()}});
  // The description also records which registry view the deletion uses.
  text->Append(key64_ ? L" m_b64Key=true" : L" m_b64Key=false");
}

ResultCode CDelRegisterAction::ExecuteKind() {
  if (IsMeantForOtherWindows(os_)) return kOk;
  const HKEY root = ParseRootKeyName(root_.Wide());
  // An unknown root name fails before anything is deleted.
  if (!root) return kErrInvalidArg;
  // An empty or missing ValueName takes the whole key, never just its default value.
  if (valueName_.IsEmpty()) return DeleteRegKeyTree(root, subKey_.Wide(), key64_);
  RegValueRef ref;
  ref.root = root;
  ref.subKey = subKey_.Wide();
  ref.valueName = valueName_.Wide();
  ref.use64 = key64_;
  return DeleteRegValue(ref);
}

bool CDelRegisterAction::MayChangeAssociations() const { return NamesClassesKey(root_, subKey_); }
