#include "actions/shortcut/win/create_shortcut_action.h"

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "actions/shortcut/win/shortcut_file.h"
#include "script/script_node.h"

ResultCode CCreateShortcutAction::ReadKindAttributes() {
  ResultCode result = ReadRequiredText("RootPath", &rootPath_);
  if (result == kOk) result = ReadRequiredText("Name", &name_);
  if (result == kOk) result = ReadRequiredText("Src", &src_);
  if (result != kOk) return result;
  ReadOptionalText("SubDirName", &subDirName_);
  ReadOptionalText("Icon", &icon_);
  ReadOptionalText("CmdLine", &cmdLine_);
  index_ = ReadInt("Index", 0);
  return kOk;
}

// The path as the script names it: without the ".lnk" the file may get, and
// with both backslashes also when there is no subfolder.
void CCreateShortcutAction::CompleteDescription(CDualString* text) const {
  const std::wstring path =
      rootPath_.WideString() + L"\\" + subDirName_.Wide() + L"\\" + name_.Wide();
  ReplacePlaceholders(text, {{L"$[path]", path.c_str()}});
}

ResultCode CCreateShortcutAction::ExecuteKind() {
  const ShortcutRequest shortcut = {rootPath_.Wide(), subDirName_.Wide(), name_.Wide(),
                                    src_.Wide(),      icon_.Wide(),       index_,
                                    cmdLine_.Wide()};
  const ResultCode result = CreateShortcutFile(shortcut);
  // The shell refreshes what it shows, also after a failure: the folder may
  // have been made.
  ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return result;
}
