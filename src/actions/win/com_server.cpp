#include "actions/win/com_server.h"

#include <windows.h>

#include "base/text_buffer.h"
#include "base/win/file_names.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"
#include "base/win/system_info.h"

namespace {

constexpr DWORD kRegistrarWaitMilliseconds = 5000;

// The command line that registers `file`; a line that would be cut fails,
// because a cut line would name another file.
ResultCode BuildCommandLine(const wchar_t* windowsDir, const wchar_t* file, bool use64,
                            bool registering, CommandLineBuffer* line) {
  if (HasExeExtension(file)) {
    return line->Format(L"\"%ls\" %ls", file, registering ? L"/regserver" : L"/unregserver");
  }
  const wchar_t* registrar = L"\\System32\\regsvr32.exe";
  if (IsWow64()) {
    if (!use64) registrar = L"\\SysWow64\\regsvr32.exe";
  } else if (use64) {
    // There is no 64-bit registrar on 32-bit Windows.
    return kErrInvalidArg;
  }
  // Quoted like the file: unquoted, a space in the Windows directory would
  // make the system start whatever program bears the name before it.
  return line->Format(L"\"%ls%ls\"%ls /s \"%ls\"", windowsDir, registrar,
                      registering ? L"" : L" /u", file);
}

}  // namespace

ResultCode RegisterComServer(const wchar_t* file, bool use64, bool registering) {
  PathBuffer windowsDir;
  if (!::GetWindowsDirectoryW(windowsDir.Data(), static_cast<UINT>(windowsDir.Capacity())))
    return LastErrorOrFailure();
  return RegisterComServerFrom(windowsDir.Get(), file, use64, registering);
}

ResultCode RegisterComServerFrom(const wchar_t* windowsDir, const wchar_t* file, bool use64,
                                 bool registering) {
  if (!file || !*file || !windowsDir) return kErrInvalidArg;
  CommandLineBuffer line;
  const ResultCode built = BuildCommandLine(windowsDir, file, use64, registering, &line);
  if (built != kOk) return built;

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(nullptr, line.Data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
    return LastErrorOrFailure();
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  ::WaitForSingleObject(process.Get(), kRegistrarWaitMilliseconds);
  return kOk;
}
