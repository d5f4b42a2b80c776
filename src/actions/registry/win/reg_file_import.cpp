#include "actions/registry/win/reg_file_import.h"

#include <windows.h>

#include "actions/win/redirection_off.h"
#include "base/text_buffer.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"
#include "base/win/system_info.h"

namespace {

// The editor is started directly, not through the shell. The shell loads
// DLLs on this thread, and those loads fail with redirection off; but the
// 64-bit editor can only be named with redirection off, because the
// redirector takes the Windows directory's "regedit.exe" itself to the 32-bit
// editor. So redirection is off for the one call that opens the editor's
// file, which loads nothing here.
ResultCode RunEditorHidden(const wchar_t* editor, wchar_t* commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started = {};
  BOOL created;
  {
    ScopedRedirectionOff redirectionOff;
    created = ::CreateProcessW(editor, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started);
  }
  if (!created) return LastErrorOrFailure();
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  ::WaitForSingleObject(process.Get(), INFINITE);
  return kOk;
}

}  // namespace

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
  CommandLineBuffer commandLine;
  const ResultCode quoted = commandLine.Format(L"\"%ls\" /s \"%ls\"", editor.Get(), file);
  if (named != kOk || quoted != kOk) return kErrBufferTooSmall;
  return RunEditorHidden(editor.Get(), commandLine.Data());
}
