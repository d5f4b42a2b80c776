// CPackageIndex: the package's entries found by their path below the
// extraction directory, as the file system there would find them (letter
// case ignored; ASCII letters only, so a name that differs in another
// letter's case is simply not found).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/packed_files.h"
#include "base/result_codes.h"
#include "package/package_reader.h"

class CPackageIndex {
 public:
  // Indexes every entry of `entries`; kErrNoMemory leaves the index empty.
  [[nodiscard]] ResultCode Build(const PackageEntryList& entries);

  // `relative`: a path below the extraction directory, "\" between names,
  // none at either end; empty for the directory itself. A file answers its
  // entry's place in the list (the last one, as extraction leaves it, when
  // several spell the same path).
  CPackedFiles::Kind Find(const std::wstring& relative, size_t* entry = nullptr) const;

  // The names in a directory, as the package spells them.
  [[nodiscard]] ResultCode List(const std::wstring& relative,
                                std::vector<CPackedFiles::Child>* children) const;

  // The entries at `relative` and below it, in the list's order.
  [[nodiscard]] ResultCode EntriesAt(const std::wstring& relative,
                                     std::vector<size_t>* entries) const;

  bool empty() const { return items_.empty(); }

 private:
  struct Item {
    std::wstring key;   // the path with ASCII letters in lower case
    std::wstring path;  // as the package spells it
    size_t entry;       // in the list
    bool isDirectory;   // an empty directory's own entry
  };

  // The first item whose key is not less than `key`.
  std::vector<Item>::const_iterator LowerBound(const std::wstring& key) const;

  std::vector<Item> items_;  // sorted by key, then by entry
};
