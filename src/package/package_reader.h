// CPackageReader: lists the package's tree and writes it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "package/package_format.h"

class PackageEntry {
 public:
  virtual ~PackageEntry() = default;

  std::wstring name;  // as stored, converted from the ANSI code page
  std::wstring path;  // below the extraction directory; see ReadFileList
  uint32_t size = 0xFFFFFFFF;    // region length
  uint32_t offset = 0xFFFFFFFF;  // absolute region offset
  uint8_t flags = 0;

  bool IsDirectory() const { return (flags & kEntryDirectory) != 0; }
};

using PackageEntryList = std::vector<PackageEntry>;

// Reads a package held by someone else (the program's own resource, a file
// read into memory). The reader never writes to the bytes and never copies
// them; they must outlive every call.
class CPackageReader {
 public:
  virtual ~CPackageReader() = default;

  // Keeps what it had unless both are non-zero.
  void Attach(const uint8_t* bytes, uint32_t length);

  // Appends every file and every empty directory, depth first, each
  // directory's entries in the reverse of their stored order. A top-level
  // file's path is its bare name, everything else's starts with "\"; an empty
  // directory's path ends with "\". Answers kOk; kErrInvalidArg when nothing
  // is attached; kErrBadData for a package whose records reach outside their
  // directory, whose nesting does not shrink, whose names could leave the
  // extraction directory or would not land as themselves on Windows
  // (CheckEntryName), or whose directory paths are longer than 259
  // characters. Entries appended before a failure stay in the list.
  [[nodiscard]] ResultCode ReadFileList(PackageEntryList* entries) const;

  // Writes every entry (empty filter) or only the first whose path equals
  // `filter` ignoring letter case, below `destination` (which ends with a
  // separator). Creates the directories each target needs.
  bool Extract(const PackageEntryList& entries, const wchar_t* filter,
               const wchar_t* destination) const;

  // Writes one file entry's bytes to `target`, replacing what was there.
  bool WriteEntry(const PackageEntry& entry, const wchar_t* target) const;

 private:
  struct Region;
  bool ReadList(const Region& region, PackageEntryList* list, uint32_t* listBegin) const;
  bool ReadDirectory(const PackageEntry& directory, const std::wstring& parentPath,
                     PackageEntryList* entries) const;
  bool ExtractEntry(const PackageEntry& entry, const wchar_t* destination,
                    std::wstring* createdDirectory) const;
  bool Contains(const PackageEntry& entry) const;

  const uint8_t* bytes_ = nullptr;
  uint32_t length_ = 0;
};
