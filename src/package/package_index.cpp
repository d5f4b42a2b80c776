/*
 * Finds the package's entries by their path below the extraction directory using binary search
 * over a sorted copy of the paths. Build gives each entry an Item holding the package's spelling
 * and a key with ASCII letters lowered, then sorts the items by key and, within one key, by list
 * position. Find, List and EntriesAt all depend on that order. A directory that holds entries has
 * no item of its own; it is found from keys that continue past its name with a backslash.
 */
#include "package/package_index.h"

#include <algorithm>
#include <new>

#include "base/ascii.h"

namespace {

std::wstring KeyOf(const std::wstring& path) {
  std::wstring key(path);
  for (wchar_t& c : key) c = AsciiToLower(c);
  return key;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The key of everything inside a directory: "dir\", or nothing for the
// extraction directory itself.
std::wstring InsideKey(const std::wstring& relative) {
  return relative.empty() ? std::wstring() : KeyOf(relative) + L'\\';
}

}  // namespace

ResultCode CPackageIndex::Build(const PackageEntryList& entries) {
  items_.clear();
  try {
    items_.reserve(entries.size());
    std::wstring path;
    for (size_t i = 0; i < entries.size(); ++i) {
      // GetPath fails only when memory runs out, so throwing sends this case to the handler below,
      // which leaves the index empty.
      if (entries.GetPath(entries[i], &path) != kOk) throw std::bad_alloc();
      // "\dir\name", a top-level record's bare "name", "\dir\" for an
      // empty directory.
      const size_t first = path.find_first_not_of(L'\\');
      // For example "\Docs\Read.txt" becomes "Docs\Read.txt" and "\Docs\" becomes "Docs", so no
      // key has a separator at either end.
      path.erase(0, first == std::wstring::npos ? path.size() : first);
      while (!path.empty() && path.back() == L'\\') path.pop_back();
      if (path.empty()) continue;
      items_.push_back(Item{KeyOf(path), path, i, entries[i].IsDirectory()});
    }
    // Equal keys keep list order, so the last item of a run is the entry that extraction writes
    // last.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
      return a.key != b.key ? a.key < b.key : a.entry < b.entry;
    });
  } catch (const std::bad_alloc&) {
    items_.clear();
    return kErrNoMemory;
  }
  return kOk;
}

std::vector<CPackageIndex::Item>::const_iterator CPackageIndex::LowerBound(
    const std::wstring& key) const {
  return std::lower_bound(items_.begin(), items_.end(), key,
                          [](const Item& item, const std::wstring& k) { return item.key < k; });
}

CPackedFiles::Kind CPackageIndex::Find(const std::wstring& relative, size_t* entry) const {
  if (items_.empty()) return CPackedFiles::Kind::kNone;
  if (relative.empty()) return CPackedFiles::Kind::kDirectory;
  const std::wstring key = KeyOf(relative);
  auto it = LowerBound(key);
  auto last = items_.end();
  // The loop walks the whole run of equal keys, so with duplicates `last` ends on the highest list
  // position.
  for (; it != items_.end() && it->key == key; ++it) last = it;
  if (last != items_.end()) {
    if (last->isDirectory) return CPackedFiles::Kind::kDirectory;
    if (entry) *entry = last->entry;
    return CPackedFiles::Kind::kFile;
  }
  // No item spells the path itself, but a key that starts with "path\" means a directory that
  // holds entries; for example, "docs" is found through "docs\a.txt".
  const std::wstring inside = key + L'\\';
  it = LowerBound(inside);
  return it != items_.end() && StartsWith(it->key, inside) ? CPackedFiles::Kind::kDirectory
                                                           : CPackedFiles::Kind::kNone;
}

ResultCode CPackageIndex::List(const std::wstring& relative,
                               std::vector<CPackedFiles::Child>* children) const {
  if (!children) return kErrInvalidArg;
  try {
    const std::wstring inside = InsideKey(relative);
    std::wstring lastKey;
    for (auto it = LowerBound(inside); it != items_.end() && StartsWith(it->key, inside); ++it) {
      // Everything below one child directory sorts together.
      const size_t end = it->key.find(L'\\', inside.size());
      const std::wstring childKey = it->key.substr(0, end);
      // lastKey merges a run of items under one child. A child key no longer than `inside` would
      // be an empty name.
      if (childKey == lastKey || childKey.size() == inside.size()) continue;
      lastKey = childKey;
      // The name is cut from the package's spelling at the key's positions, which works because
      // lowering ASCII letters keeps the key the same length as the path.
      children->push_back(CPackedFiles::Child{
          it->path.substr(inside.size(), childKey.size() - inside.size()),
          end != std::wstring::npos || it->isDirectory});
    }
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  return kOk;
}

ResultCode CPackageIndex::EntriesAt(const std::wstring& relative,
                                    std::vector<size_t>* entries) const {
  if (!entries) return kErrInvalidArg;
  try {
    const std::wstring key = KeyOf(relative);
    const std::wstring inside = InsideKey(relative);
    for (const Item& item : items_) {
      // An empty `relative` takes every item; otherwise the entry itself or anything below it.
      if (relative.empty() || item.key == key || StartsWith(item.key, inside)) {
        entries->push_back(item.entry);
      }
    }
    // The scan runs in key order, so this sort puts the entries back in list order.
    std::sort(entries->begin(), entries->end());
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  return kOk;
}
