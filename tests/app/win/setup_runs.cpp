/*
 * Helpers shared by the setup UI tests: locating the test program and Program Files, reading and
 * writing whole files, checking the registry version setup compares with, and waiting on a driven
 * process while reporting any windows it showed. The only shared state is the process environment.
 * UseOwnTemporaryDirectory rewrites TMP and TEMP, and GetTempPathW in ExtractionDirectories reads
 * them, so it must run before any listing is compared.
 */
#include "setup_runs.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include "base/win/scoped_handle.h"

namespace ui_test {

std::wstring OwnDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring program = path;
  return program.substr(0, program.rfind(L'\\'));
}

std::wstring ProgramFiles() {
  wchar_t path[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path);
  return path;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadWhole(const std::wstring& path) {
  ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char chunk[4096];
  DWORD read = 0;
  // ReadFile succeeds with read == 0 at end of file, which ends the loop. A failed read also ends
  // it, keeping what was read so far.
  while (::ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read) {
    bytes.append(chunk, read);
  }
  return bytes;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  ScopedHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  // A partial write counts as failure, though CREATE_ALWAYS has already truncated the file.
  return file &&
         ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
         written == bytes.size();
}

bool UseOwnTemporaryDirectory(const wchar_t* prefix) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends with a backslash, so "C:\Temp\" + "setup_ui_" + "4242" gives
  // "C:\Temp\setup_ui_4242". A failed CreateDirectoryW, for example because it already exists, is
  // ignored.
  const std::wstring own = std::wstring(temp) + prefix + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(own.c_str(), nullptr);
  return ::SetEnvironmentVariableW(L"TMP", own.c_str()) &&
         ::SetEnvironmentVariableW(L"TEMP", own.c_str());
}

std::set<std::wstring> ExtractionDirectories() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::set<std::wstring> found;
  WIN32_FIND_DATAW data;
  ScopedFindHandle find(
      ::FindFirstFileW((std::wstring(temp) + L"BrannicV2Package_*").c_str(), &data));
  if (!find) return found;
  do {
    found.insert(data.cFileName);
  } while (::FindNextFileW(find.Get(), &data));
  return found;
}

bool WriteDisplayVersion(const wchar_t* uninstallKey, const wchar_t* version) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, uninstallKey, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  ScopedRegKey owned(key);
  return ::RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(version),
                          static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

DWORD ExitCodeWithoutWindows(CDrivenProcess* process, DWORD patience) {
  DWORD code = 0xBAD;
  std::vector<std::wstring> windows;
  EXPECT_TRUE(process->WaitForExitWatchingWindows(&code, &windows, patience)) << "did not end";
  EXPECT_TRUE(windows.empty()) << Utf8(Joined(windows));
  return code;
}

std::wstring Joined(const std::vector<std::wstring>& windows) {
  std::wstring text;
  for (const std::wstring& window : windows) text += window + L"; ";
  return text;
}

std::string Utf8(const std::wstring& text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                           nullptr);
  // The length counts the null, so L"ab" gives 3 and a 2-byte string. Empty input gives 1 and
  // skips the second call.
  std::string utf8(length > 0 ? length - 1 : 0, '\0');
  if (length > 1) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], length, nullptr, nullptr);
  }
  return utf8;
}

}  // namespace ui_test
