/*
 * Opens an output file with CreateFileW, replacing or creating it with no sharing, then writes the
 * bytes in pieces and closes the handle. Write and Close answer whether the system calls
 * succeeded.
 */
#include <windows.h>

#include "base/win/scoped_handle.h"
#include "package/output_file.h"

struct COutputFile::Handle {
  ScopedHandle file;
};

COutputFile::COutputFile() : handle_(new Handle) {}
COutputFile::~COutputFile() = default;

bool COutputFile::Create(const wchar_t* path) {
  handle_->file.Reset(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle_->file.IsValid();
}

bool COutputFile::Write(const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    // WriteFile takes a 32-bit count, so a larger buffer goes in pieces of at most 1 GiB; 3 GiB
    // takes three calls. Any short write fails the whole call.
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(handle_->file.Get(), next, piece, &written, nullptr) || written != piece) {
      return false;
    }
    next += piece;
    size -= piece;
  }
  return true;
}

bool COutputFile::Close() {
  const HANDLE file = handle_->file.Release();
  return file && ::CloseHandle(file);
}
