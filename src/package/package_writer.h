// CPackageWriter: writes a package front to back, in one pass.
//
// A directory's entries are written in the order they are added, each
// directory's records after its contents, so nothing is ever sought back to.
// The caller validates names (IsAcceptableEntryName) and converts them to the
// ANSI code page the package is meant for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class EntryNameCheck {
  kAccepted,
  kNotAllowed,     // empty, ".", "..", or holds "\", "/", ":" or a control character
  kNotOnWindows,   // a Windows device name ("CON", "nul.txt"), or ends in "." or " "
  kNotInCodePage,  // does not convert to the code page and back unchanged
  kTooLong,        // 260 bytes or more in the code page
};

// Converts an entry's name to the package's ANSI code page, or says why it
// cannot be stored.
EntryNameCheck EncodeEntryName(const std::wstring& name, uint32_t codePage, std::string* ansi);

// Where the package's bytes go.
class PackageSink {
 public:
  virtual ~PackageSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// Collects the package in memory.
class MemoryPackageSink : public PackageSink {
 public:
  bool Write(const void* data, size_t size) override;
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class CPackageWriter {
 public:
  explicit CPackageWriter(PackageSink* sink);

  // Each answers false when the sink fails, a name is longer than 259 bytes
  // or empty, the calls are out of order, or the package would pass 4 GiB.
  bool OpenDirectory(const std::string& ansiName);
  bool CloseDirectory();
  bool OpenFile(const std::string& ansiName);
  bool WriteFileBytes(const void* data, size_t size);
  bool CloseFile();
  // Writes the top directory's list and the trailer. The writer is done.
  bool Finish();

  uint64_t BytesWritten() const { return position_; }

 private:
  struct Record {
    std::string name;
    uint32_t offset;
    uint32_t size;
    uint8_t flags;
  };
  struct Directory {
    std::string name;
    uint32_t begin;
    std::vector<Record> records;
  };

  bool Emit(const void* data, size_t size);
  bool EmitU32(uint32_t value);
  bool EmitList(const Directory& directory);
  bool Usable() const { return !failed_ && !finished_; }

  PackageSink* sink_;
  uint64_t position_ = 0;
  std::vector<Directory> open_;  // open_[0] is the top directory
  bool fileOpen_ = false;
  Record file_{};
  bool failed_ = false;
  bool finished_ = false;
};
