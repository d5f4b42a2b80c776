#include "actions/registry/win/reg_file_import.h"

#include <windows.h>

#include "actions/win/process_operations.h"
#include "actions/win/system_error.h"
#include "base/text_buffer.h"
#include "base/win/system_info.h"

ResultCode ImportRegFile(const wchar_t* file, bool use64) {
  if (!file || !*file) return kErrInvalidArg;
  PathBuffer editor;
  if (!::GetWindowsDirectoryW(editor.Data(), static_cast<UINT>(editor.Capacity())))
    return LastErrorOrFailure();
  const ResultCode named = editor.Append(Is64BitWindows() && !use64 ? L"\\SysWOW64\\regedit.exe"
                                                                    : L"\\regedit.exe");
  // The file name is quoted: the usual temporary directory lies under a user
  // profile whose name may hold a space, and an unquoted path would make the
  // editor import nothing at all.
  CommandLineBuffer parameters;
  const ResultCode quoted = parameters.Format(L" /s \"%ls\"", file);
  if (named != kOk || quoted != kOk) return kErrBufferTooSmall;
  return RunProgram(editor.Get(), parameters.Get(), /*hidden=*/true, kWaitWithoutLimit);
}
