/*
 * File helpers for the tool's commands, which pass every path as UTF-8. On Windows the path and
 * mode are widened for _wfopen; elsewhere they go to fopen unchanged. Reads and writes hold the
 * handle in a ScopedFile so it closes on every return. Failures come back as a reason string for
 * ReportError to print.
 */
#include "tool_io.h"

#include <cerrno>
#include <cstring>

#include "base/scoped_file.h"
#ifdef _WIN32
#include "base/dual_string.h"
#endif

FILE* OpenFileUtf8(const std::string& path, const char* mode) {
#ifdef _WIN32
  const CDualString widePath(path.c_str(), kCodePageUtf8);
  const CDualString wideMode(mode, kCodePageUtf8);
  return _wfopen(widePath.Wide(), wideMode.Wide());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

bool ReadFileUtf8(const std::string& path, std::vector<unsigned char>* out, std::string* error) {
  ScopedFile file(OpenFileUtf8(path, "rb"));
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  // The buffer is cleared first so content never appends to old data. After a read error it holds
  // whatever was read before the error.
  out->clear();
  unsigned char buffer[1 << 16];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0) {
    out->insert(out->end(), buffer, buffer + read);
  }
  // fread returning 0 means either end of file or a failure; ferror tells the two apart.
  if (std::ferror(file.Get())) {
    *error = "read error";
    return false;
  }
  return true;
}

bool WriteFileUtf8(const std::string& path, const void* data, size_t size, std::string* error) {
  ScopedFile file(OpenFileUtf8(path, "wb"));
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  // A size of zero skips fwrite, so the result is an empty file.
  if (size && std::fwrite(data, 1, size, file.Get()) != size) {
    *error = "write error";
    return false;
  }
  // The handle is released and closed here so that a failure to flush buffered data at close is
  // reported rather than lost.
  if (std::fclose(file.Release()) != 0) {
    *error = "write error";
    return false;
  }
  return true;
}

void ReportError(const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "setup-pack: %s: %s\n", what.c_str(), reason.c_str());
}
