// CPackageReader: lists the package's tree and writes it out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/result_codes.h"
#include "package/package_format.h"

// One entry of a PackageEntryList: a file, or a directory that holds no
// entries. Its name and path are kept by the list.
class PackageEntry {
 public:
  static constexpr uint32_t kTopLevel = 0xFFFFFFFF;

  uint32_t directory = kTopLevel;  // in the list; kTopLevel for a record of the top list
  uint32_t name = 0;               // where the list keeps the name
  uint32_t size = 0xFFFFFFFF;      // region length
  uint32_t offset = 0xFFFFFFFF;    // absolute region offset
  uint8_t flags = 0;

  bool IsDirectory() const { return (flags & kEntryDirectory) != 0; }
};

// What ReadFileList finds. A package of many small entries must not cost
// many times its size in memory: each name is kept once, an entry names its
// directory instead of holding its path, a directory names its parent, and
// the storage grows in blocks that are never copied.
class PackageEntryList {
 public:
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();
  const PackageEntry& operator[](size_t index) const { return entries_[index]; }
  std::deque<PackageEntry>::const_iterator begin() const { return entries_.begin(); }
  std::deque<PackageEntry>::const_iterator end() const { return entries_.end(); }

  // The name as stored, converted from the ANSI code page. kErrNoMemory
  // leaves `name` empty.
  [[nodiscard]] ResultCode GetName(const PackageEntry& entry, std::wstring* name) const;
  // Where the entry goes below the extraction directory: a top-level
  // record's bare name; otherwise "\" and the directories' names, each
  // followed by "\", then the file's name (nothing for an empty directory).
  // kErrNoMemory leaves `path` empty.
  [[nodiscard]] ResultCode GetPath(const PackageEntry& entry, std::wstring* path) const;

 private:
  friend class CPackageReader;
  struct Directory {
    uint32_t parent;  // PackageEntry::kTopLevel below the top list
    uint32_t name;
  };

  // Each name sits behind its length (names are shorter than 260).
  [[nodiscard]] bool AddName(const std::wstring& name);
  [[nodiscard]] bool AddDirectory(uint32_t parent, uint32_t name, uint32_t* directory);
  size_t NameLength(uint32_t name) const { return static_cast<size_t>(names_[name]); }
  void CopyName(uint32_t name, wchar_t* out) const;

  std::deque<PackageEntry> entries_;
  std::deque<Directory> directories_;
  std::deque<wchar_t> names_;
};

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
  // is attached; kErrNoMemory when memory runs out; kErrBadData for a
  // package whose records reach outside their directory, whose nesting does
  // not shrink, whose names could leave the extraction directory or would
  // not land as themselves on Windows (CheckEntryName), or whose directory
  // paths are longer than 259 characters. Entries appended before a
  // failure stay in the list.
  [[nodiscard]] ResultCode ReadFileList(PackageEntryList* entries) const;

  // Writes every entry (empty filter) or only the first whose path equals
  // `filter` ignoring letter case, below `destination` (which ends with a
  // separator). Creates the directories each target needs. False also when
  // memory runs out.
  bool Extract(const PackageEntryList& entries, const wchar_t* filter,
               const wchar_t* destination) const;

  // Writes one file entry's bytes to `target`, replacing what was there.
  bool WriteEntry(const PackageEntry& entry, const wchar_t* target) const;

  // Writes one entry (its `path` from the list) below `destination`, making
  // its directory unless it is `createdDirectory`, which then names it.
  bool ExtractEntry(const PackageEntry& entry, const std::wstring& path,
                    const wchar_t* destination, std::wstring* createdDirectory) const;

  // Where one file entry's bytes lie in the attached package; false for a
  // directory or a region outside it.
  bool EntryBytes(const PackageEntry& entry, const uint8_t** bytes, uint32_t* length) const;

 private:
  struct Region;
  struct List;
  struct Record;
  ResultCode CheckList(const Region& region, PackageEntryList* entries, List* list) const;
  ResultCode ReadDirectory(const Region& region, uint32_t directory, size_t pathLength,
                           const Record* self, PackageEntryList* entries) const;
  bool Contains(const PackageEntry& entry) const;

  const uint8_t* bytes_ = nullptr;
  uint32_t length_ = 0;
};
