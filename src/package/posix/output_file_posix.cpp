// Host stand-in: "\" in the path becomes "/" and the path becomes UTF-8.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cwchar>
#include <string>

#include "base/codepage.h"
#include "base/scoped_resource.h"
#include "package/output_file.h"

namespace {

// Lets ScopedResource own a file descriptor: -1 means none, and any non-negative descriptor is
// closed with close().
struct DescriptorTraits {
  using Type = int;
  static Type Invalid() { return -1; }
  static bool IsValid(Type fd) { return fd >= 0; }
  static void Close(Type fd) { ::close(fd); }
};

}  // namespace

struct COutputFile::Handle {
  ScopedResource<DescriptorTraits> file;
};

COutputFile::COutputFile() : handle_(new Handle) {}
COutputFile::~COutputFile() = default;

bool COutputFile::Create(const wchar_t* path) {
  std::string host;
  // A null path, or one that does not convert to UTF-8, fails before any file is touched.
  // Backslashes become slashes so that Windows-style paths name the same place on the host.
  if (!path || !WideToMultiByte(kCodePageUtf8, path, std::wcslen(path), &host)) return false;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  // O_TRUNC empties an existing file, and O_CLOEXEC keeps the descriptor out of programs started
  // later.
  handle_->file.Reset(::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  return handle_->file.IsValid();
}

bool COutputFile::Write(const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(handle_->file.Get(), next, size);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call cut
    // short by a signal is retried, and a zero or error result fails.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool COutputFile::Close() {
  // The descriptor is taken from the owner and closed here so that a failing close is reported.
  // With no open descriptor the call answers false.
  const int fd = handle_->file.Release();
  return fd >= 0 && ::close(fd) == 0;
}
