// A file written from start to end, by wide path, with the system's own
// calls (no stream buffer in between: the package's bytes are already in
// memory). Off Windows, "\" in the path separates directories.
#pragma once

#include <cstddef>
#include <memory>

class COutputFile {
 public:
  COutputFile();
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Creates the file, or truncates an existing one.
  bool Create(const wchar_t* path);
  // True when all `size` bytes were written.
  bool Write(const void* data, size_t size);
  // Closes the file; true when everything reached it.
  bool Close();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};
