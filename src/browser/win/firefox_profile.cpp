#include "browser/win/firefox_profile.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "base/text_buffer.h"
#include "base/win/scoped_handle.h"
#include "browser/profiles_ini.h"

namespace {

constexpr wchar_t kFirefoxFolder[] = L"Mozilla\\Firefox";
// profiles.ini lists a few profiles in well under a kilobyte; what lies
// beyond this is not read.
constexpr DWORD kMostIniBytes = 1 << 20;

bool Exists(const wchar_t* path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file's first bytes; false with the system's error when it cannot be
// read.
bool ReadIniFile(const wchar_t* path, std::string* bytes) {
  ScopedHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  bytes->clear();
  char piece[4096];
  DWORD read = 0;
  while (bytes->size() < kMostIniBytes && ::ReadFile(file.Get(), piece, sizeof piece, &read, nullptr) &&
         read > 0) {
    bytes->append(piece, read);
  }
  return true;
}

}  // namespace

bool FindFirefoxProfile(wchar_t* buffer, size_t capacity, bool* hasCert9) {
  wchar_t appData[MAX_PATH] = {};
  const HRESULT found =
      ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
  if (FAILED(found)) {
    ::SetLastError(HRESULT_FACILITY(found) == FACILITY_WIN32 ? HRESULT_CODE(found)
                                                               : ERROR_PATH_NOT_FOUND);
    return false;
  }
  return FindFirefoxProfileUnder(appData, buffer, capacity, hasCert9);
}

bool FindFirefoxProfileUnder(const wchar_t* appDataFolder, wchar_t* buffer, size_t capacity,
                             bool* hasCert9) {
  if (!appDataFolder || !buffer || capacity == 0 || !hasCert9) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  PathBuffer firefox, iniFile;
  (void)firefox.Format(L"%ls\\%ls", appDataFolder, kFirefoxFolder);  // cut like every path
  (void)iniFile.Format(L"%ls\\profiles.ini", firefox.Get());
  if (!Exists(iniFile.Get())) return true;

  std::string bytes;
  if (!ReadIniFile(iniFile.Get(), &bytes)) return false;
  FirefoxProfileEntry entry;
  if (!ReadFirstProfile(bytes.data(), bytes.size(), &entry)) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);  // as the profile-string functions report a missing value
    return false;
  }
  (void)AppendProfilePath(firefox.Get(), entry, buffer, capacity);  // cut like every path
  if (!IsDirectory(buffer)) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  PathBuffer cert9;
  (void)cert9.Format(L"%ls\\cert9.db", buffer);
  *hasCert9 = Exists(cert9.Get());
  return true;
}
