#include "actions/win/del_dir_action.h"

#include <windows.h>

#include <shlwapi.h>

#include "actions/win/file_operations.h"
#include "script/script_node.h"

ResultCode CDelDirAction::ReadKindAttributes() {
  const ResultCode result = ReadRequiredText("Src", &src_);
  if (result != kOk) return result;
  checkIsEmpty_ = ReadBool("CheckIsEmpty", true);
  return kOk;
}

void CDelDirAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[src]", src_.Wide()}});
  if (checkIsEmpty_) text->Append(L" CheckIsEmpty=\"True\"");
}

// A directory that has entries, or none at all, is left alone when only an
// empty one may go.
ResultCode CDelDirAction::ExecuteKind() {
  if (checkIsEmpty_ && !::PathIsDirectoryEmptyW(src_.Wide())) return kOk;
  return DeleteDirectoryTree(src_.Wide());
}
