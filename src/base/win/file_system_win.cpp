#include <windows.h>

#include <cwchar>
#include <string>

#include "base/file_system.h"

namespace {

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsExistingDirectory(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Length of the part of `path` that names a volume and is never created:
// "C:", "\\server\share", "\\?\C:", or nothing.
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return 2;
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
  if (path.compare(0, 4, L"\\\\?\\") == 0) {
    return path.size() >= 6 && path[5] == L':' ? 6 : 4;
  }
  // UNC: skip the server and share names.
  size_t position = 2;
  for (int component = 0; component < 2 && position < path.size(); ++component) {
    while (position < path.size() && !IsPathSeparator(path[position])) ++position;
    if (component == 0 && position < path.size()) ++position;
  }
  return position;
}

}  // namespace

ResultCode CreateDirectoryChain(const wchar_t* path) {
  if (!path || std::wcslen(path) < 4) return kErrInvalidArg;
  std::wstring directory(path);
  if (!IsPathSeparator(directory.back())) directory.push_back(L'\\');
  // The common case, one look-up: everything is there already.
  if (Exists(directory.substr(0, directory.size() - 1))) return kOk;
  const size_t root = RootLength(directory);
  for (size_t i = root; i < directory.size(); ++i) {
    if (!IsPathSeparator(directory[i]) || i == 0 || IsPathSeparator(directory[i - 1])) continue;
    const std::wstring prefix = directory.substr(0, i);
    if (Exists(prefix)) continue;
    if (!::CreateDirectoryW(prefix.c_str(), nullptr)) {
      const DWORD error = ::GetLastError();
      // Another process may have created it in between.
      if (error == ERROR_ALREADY_EXISTS && IsExistingDirectory(prefix)) continue;
      return error;
    }
  }
  return kOk;
}

FILE* OpenFileWide(const wchar_t* path, const char* mode) {
  if (!path || !mode) return nullptr;
  wchar_t wideMode[8] = {};
  for (size_t i = 0; mode[i] && i + 1 < sizeof wideMode / sizeof wideMode[0]; ++i) {
    wideMode[i] = static_cast<wchar_t>(static_cast<unsigned char>(mode[i]));
  }
  return ::_wfopen(path, wideMode);
}
