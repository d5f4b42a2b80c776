#include "actions/win/del_file_action.h"

#include <windows.h>

#include "actions/win/com_server.h"
#include "actions/win/file_operations.h"
#include "actions/win/target_windows.h"
#include "script/script_node.h"

ResultCode CDelFileAction::ReadKindAttributes() {
  const ResultCode result = ReadRequiredText("Src", &src_);
  if (result != kOk) return result;
  unregister_ = ReadBool("Unregister", false);
  ReadOptionalText("os", &os_);
  return kOk;
}

void CDelFileAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[src]", src_.Wide()}});
  if (unregister_) text->Append(L" UnRegister=\"True\"");
}

ResultCode CDelFileAction::ExecuteKind() {
  if (IsMeantForOtherWindows(os_)) return kOk;
  const bool use64 = IsMeantFor64BitOnly(os_);
  // A server that stays registered after its file is gone leaves entries
  // pointing nowhere; but failing to unregister must not keep the file.
  const DWORD attributes = ::GetFileAttributesW(src_.Wide());
  if (unregister_ && attributes != INVALID_FILE_ATTRIBUTES &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    (void)RegisterComServer(src_.Wide(), use64, false);
  return DeleteFileOrDefer(src_.Wide());
}
