// Host stand-in: the same walk over a POSIX file system, with Windows error
// codes for the failures callers tell apart.
#include <errno.h>
#include <sys/stat.h>

#include <cwchar>
#include <string>

#include "base/codepage.h"
#include "base/file_system.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& path) {
  struct stat info;
  // lstat, so a symbolic link counts as present even when its target is missing.
  return ::lstat(path.c_str(), &info) == 0;
}

bool IsExistingDirectory(const std::string& path) {
  struct stat info;
  // stat follows links, so a link to a directory counts as one.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ResultCode WindowsErrorFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kWinErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kWinErrAccessDenied;
    case EEXIST: return kWinErrAlreadyExists;
    case ENOSPC: return kWinErrDiskFull;
    case ENAMETOOLONG: return kWinErrNameTooLong;
    default: return kErrGeneral;
  }
}

}  // namespace

ResultCode CreateDirectoryChain(const wchar_t* path) {
  if (!path || std::wcslen(path) < 4) return kErrInvalidArg;
  std::string directory;
  if (!WideToMultiByte(kCodePageUtf8, path, std::wcslen(path), &directory)) return kErrNoMemory;
  for (char& c : directory) {
    if (c == '\\') c = '/';
  }
  // The final separator makes the loop below visit the last component too.
  if (directory.back() != '/') directory.push_back('/');
  // The common case, one look-up: everything is there already.
  if (Exists(directory.substr(0, directory.size() - 1))) return kOk;
  for (size_t i = 1; i < directory.size(); ++i) {
    // Stops at each separator that ends a component; one at the start or after another separator
    // is skipped, so "/a//b/" tries "/a" and then "/a//b".
    if (directory[i] != '/' || IsSeparator(directory[i - 1])) continue;
    const std::string prefix = directory.substr(0, i);
    if (Exists(prefix)) continue;
    if (::mkdir(prefix.c_str(), 0777) != 0) {
      const int error = errno;
      // EEXIST with a directory in place means it appeared after the check, e.g. made by another
      // process, so the walk goes on.
      if (error == EEXIST && IsExistingDirectory(prefix)) continue;
      return WindowsErrorFor(error);
    }
  }
  return kOk;
}

FILE* OpenFileWide(const wchar_t* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string host = ToUtf8(path);
  // An empty conversion opens nothing.
  return host.empty() ? nullptr : std::fopen(host.c_str(), mode);
}
