/*
 * Supplies the machine's folders for the built-in macros through the Windows shell. The 64-bit
 * check and file-system redirection go to the system-info helpers, folders come from
 * SHGetFolderPathW, and the program path comes from GetModuleFileNameW.
 */
#include "script/win/shell_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "base/text_buffer.h"
#include "base/win/system_info.h"

bool CShellFolders::Is64BitWindows() { return ::Is64BitWindows(); }

void CShellFolders::SetRedirection(bool disable) { SetWow64FsRedirection(disable); }

ResultCode CShellFolders::GetFolder(ShellFolder folder, std::wstring* path) {
  wchar_t buffer[kPathChars] = {};
  const HRESULT result = SHGetFolderPathW(nullptr, folder | CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_UNEXPAND,
                                          nullptr, SHGFP_TYPE_DEFAULT, buffer);
  if (FAILED(result)) return static_cast<ResultCode>(result);
  // Forces termination whatever the call wrote.
  buffer[kPathChars - 1] = 0;
  path->assign(buffer);
  return kOk;
}

std::wstring CShellFolders::ProgramFile() {
  wchar_t buffer[kPathChars] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, kPathChars);
  // GetModuleFileNameW returns the buffer size when it truncates, so the length is clamped to
  // kPathChars - 1; a failure returns 0 and gives an empty string.
  return std::wstring(buffer, length < kPathChars ? length : kPathChars - 1);
}

std::unique_ptr<CFolderSource> CreateSystemFolderSource() {
  return std::unique_ptr<CFolderSource>(new (std::nothrow) CShellFolders);
}

ResultCode GetFolderPath(ShellFolder folder, uint32_t codePage, CDualString* out) {
  CShellFolders shell;
  return GetFolderValue(&shell, folder, codePage, out);
}
