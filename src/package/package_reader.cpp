#include "package/package_reader.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/file_system.h"
#include "base/text_buffer.h"
#include "package/output_file.h"

namespace {

// Large pieces keep the number of system calls low; measured with
// tests/package/bench (16 KB pieces cost about a tenth more on Wine).
constexpr uint32_t kWritePieceBytes = 1u << 20;

// A directory path longer than this can never be created on Windows;
// refusing it also bounds the nesting depth, and so the recursion.
constexpr size_t kMaxDirectoryPathChars = kPathChars - 1;

// Reads fields backwards from `end`, never below `floor`.
class BackwardCursor {
 public:
  BackwardCursor(const uint8_t* bytes, uint32_t floor, uint32_t end)
      : bytes_(bytes), floor_(floor), position_(end) {}

  uint32_t Position() const { return position_; }

  bool ReadU32(uint32_t* value) {
    if (position_ - floor_ < 4) return false;
    position_ -= 4;
    *value = LoadLittleEndian32(bytes_ + position_);
    return true;
  }

  bool ReadByte(uint8_t* value) {
    if (position_ == floor_) return false;
    *value = bytes_[--position_];
    return true;
  }

  // A length-suffixed name: n bytes, then n.
  bool ReadName(const char** name, uint32_t* length) {
    uint32_t n;
    if (!ReadU32(&n) || n > kMaxEntryNameBytes || n > position_ - floor_) return false;
    position_ -= n;
    *name = reinterpret_cast<const char*>(bytes_ + position_);
    *length = n;
    return true;
  }

 private:
  const uint8_t* bytes_;
  uint32_t floor_;
  uint32_t position_;
};

bool DecodeName(const char* bytes, uint32_t length, std::wstring* name) {
  return MultiByteToWide(kCodePageAnsi, bytes, length, name) && IsAcceptableEntryName(*name);
}

// Siblings never share bytes; overlapping regions could make a small package
// unfold into an exponential tree.
bool RegionsAreDisjoint(std::vector<std::pair<uint32_t, uint32_t>>* regions) {
  std::sort(regions->begin(), regions->end());
  for (size_t i = 1; i < regions->size(); ++i) {
    if ((*regions)[i].first < (*regions)[i - 1].second) return false;
  }
  return true;
}

std::wstring ParentDirectory(const std::wstring& target) {
  size_t end = target.size();
  while (end > 0 && !IsPathSeparator(target[end - 1])) --end;
  return target.substr(0, end);
}

}  // namespace

void PackageEntryList::clear() {
  entries_.clear();
  directories_.clear();
  names_.clear();
}

// Positions are 32 bits wide; a list that would pass them is out of memory.
bool PackageEntryList::AddName(const std::wstring& name) {
  if (names_.size() + name.size() + 1 >= PackageEntry::kTopLevel) return false;
  names_.push_back(static_cast<wchar_t>(name.size()));
  names_.insert(names_.end(), name.begin(), name.end());
  return true;
}

bool PackageEntryList::AddDirectory(uint32_t parent, uint32_t name, uint32_t* directory) {
  if (directories_.size() >= PackageEntry::kTopLevel) return false;
  *directory = static_cast<uint32_t>(directories_.size());
  directories_.push_back(Directory{parent, name});
  return true;
}

void PackageEntryList::CopyName(uint32_t name, wchar_t* out) const {
  const auto first = names_.begin() + name + 1;
  std::copy(first, first + NameLength(name), out);
}

ResultCode PackageEntryList::GetName(const PackageEntry& entry, std::wstring* name) const {
  try {
    name->assign(NameLength(entry.name), L'\0');
  } catch (const std::bad_alloc&) {
    name->clear();
    return kErrNoMemory;
  }
  CopyName(entry.name, &(*name)[0]);
  return kOk;
}

// Built from its end: the file's name, then each directory's up the chain.
ResultCode PackageEntryList::GetPath(const PackageEntry& entry, std::wstring* path) const {
  if (entry.directory == PackageEntry::kTopLevel) return GetName(entry, path);
  size_t length = entry.IsDirectory() ? 1 : 1 + NameLength(entry.name);
  for (uint32_t d = entry.directory; d != PackageEntry::kTopLevel; d = directories_[d].parent) {
    length += 1 + NameLength(directories_[d].name);
  }
  try {
    path->assign(length, L'\\');
  } catch (const std::bad_alloc&) {
    path->clear();
    return kErrNoMemory;
  }
  size_t end = length - 1;
  if (!entry.IsDirectory()) {
    end -= NameLength(entry.name);
    CopyName(entry.name, &(*path)[end + 1]);
  }
  for (uint32_t d = entry.directory; d != PackageEntry::kTopLevel; d = directories_[d].parent) {
    end -= 1 + NameLength(directories_[d].name);
    CopyName(directories_[d].name, &(*path)[end + 1]);
  }
  return kOk;
}

// The bytes a directory owns: [begin, end).
struct CPackageReader::Region {
  uint32_t begin;
  uint32_t end;
};

// A list whose records and names have been checked: read again, its records
// come in the same order and their names lie one after another from `name`.
struct CPackageReader::List {
  uint32_t count;
  uint32_t base;
  uint32_t recordsEnd;
  uint32_t name;
};

struct CPackageReader::Record {
  uint32_t offset;  // absolute, once the list is checked
  uint32_t size;
  uint8_t flags;
  const char* name;
  uint32_t nameLength;

  bool Read(BackwardCursor* cursor) {
    return cursor->ReadName(&name, &nameLength) && cursor->ReadByte(&flags) &&
           cursor->ReadU32(&size) && cursor->ReadU32(&offset);
  }
};

void CPackageReader::Attach(const uint8_t* bytes, uint32_t length) {
  if (!bytes || !length) return;
  bytes_ = bytes;
  length_ = length;
}

// Checks the list at the end of `region` before any of it is used, and keeps
// its names. Every entry's region must lie in `region` below the list
// itself, so each level of nesting is smaller than the one around it.
ResultCode CPackageReader::CheckList(const Region& region, PackageEntryList* entries,
                                     List* list) const {
  BackwardCursor cursor(bytes_, region.begin, region.end);
  if (!cursor.ReadU32(&list->count) || !cursor.ReadU32(&list->base)) return kErrBadData;
  list->recordsEnd = cursor.Position();
  list->name = static_cast<uint32_t>(entries->names_.size());
  // A record takes at least this many bytes, which bounds a hostile count.
  constexpr uint32_t kSmallestRecord = kRecordFixedBytes + 1;
  std::vector<std::pair<uint32_t, uint32_t>> regions;
  regions.reserve(std::min(list->count, (list->recordsEnd - region.begin) / kSmallestRecord));
  std::wstring name;
  Record record;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (!record.Read(&cursor) || !DecodeName(record.name, record.nameLength, &name)) {
      return kErrBadData;
    }
    if (!entries->AddName(name)) return kErrNoMemory;
    regions.emplace_back(record.offset, record.size);
  }
  const uint32_t listBegin = cursor.Position();
  for (auto& [offset, size] : regions) {
    const uint64_t begin = static_cast<uint64_t>(offset) + list->base;
    if (begin < region.begin || begin + size > listBegin) return kErrBadData;
    offset = static_cast<uint32_t>(begin);
    size = offset + size;  // now the region's end
  }
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [](const auto& r) { return r.first == r.second; }),
                regions.end());
  return RegionsAreDisjoint(&regions) ? kOk : kErrBadData;
}

// Lists the directory whose region is `region`: `self` is its own record,
// none for the top directory, whose records keep their bare names and
// count as directories only when their flags are exactly kEntryDirectory.
ResultCode CPackageReader::ReadDirectory(const Region& region, uint32_t directory,
                                         size_t pathLength, const Record* self,
                                         PackageEntryList* entries) const {
  const size_t namesBefore = entries->names_.size();
  List list;
  const ResultCode checked = CheckList(region, entries, &list);
  if (checked != kOk) {
    entries->names_.resize(namesBefore);
    return checked;
  }
  if (list.count == 0 && self) {
    entries->entries_.push_back(PackageEntry{directory, entries->directories_[directory].name,
                                             self->size, self->offset, self->flags});
    return kOk;
  }
  BackwardCursor cursor(bytes_, region.begin, list.recordsEnd);
  uint32_t name = list.name;
  Record record;
  for (uint32_t i = 0; i < list.count; ++i) {
    (void)record.Read(&cursor);  // checked above
    record.offset += list.base;
    const size_t nameLength = entries->NameLength(name);
    const bool isDirectory = self ? (record.flags & kEntryDirectory) != 0
                                  : record.flags == kEntryDirectory;
    if (isDirectory) {
      const size_t childPathLength = pathLength + 1 + nameLength;
      if (childPathLength > kMaxDirectoryPathChars) return kErrBadData;
      uint32_t child;
      if (!entries->AddDirectory(directory, name, &child)) return kErrNoMemory;
      const Region childRegion{record.offset, record.offset + record.size};
      const ResultCode read = ReadDirectory(childRegion, child, childPathLength, &record, entries);
      if (read != kOk) return read;
    } else {
      entries->entries_.push_back(
          PackageEntry{directory, name, record.size, record.offset, record.flags});
    }
    name += static_cast<uint32_t>(1 + nameLength);
  }
  return kOk;
}

ResultCode CPackageReader::ReadFileList(PackageEntryList* entries) const {
  if (!bytes_ || !entries) return kErrInvalidArg;
  BackwardCursor trailer(bytes_, 0, length_);
  const char* marker;
  uint32_t markerLength;
  if (!trailer.ReadName(&marker, &markerLength) || markerLength != kPackageMarkerLength ||
      std::memcmp(marker, kPackageMarker, kPackageMarkerLength) != 0) {
    return kErrBadData;
  }
  try {
    const Region top{0, trailer.Position()};
    return ReadDirectory(top, PackageEntry::kTopLevel, 0, nullptr, entries);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}

bool CPackageReader::Extract(const PackageEntryList& entries, const wchar_t* filter,
                             const wchar_t* destination) const {
  if (!destination) return false;
  const bool everything = !filter || !*filter;
  try {
    std::wstring path, createdDirectory;
    for (const PackageEntry& entry : entries) {
      if (entries.GetPath(entry, &path) != kOk) return false;
      if (everything) {
        if (!ExtractEntry(entry, path, destination, &createdDirectory)) return false;
      } else if (AsciiEqualsIgnoreCase(path.c_str(), filter)) {
        return ExtractEntry(entry, path, destination, &createdDirectory);
      }
    }
    return everything;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Entries come depth first, so most share the directory of the one before;
// that directory is only made once.
bool CPackageReader::ExtractEntry(const PackageEntry& entry, const std::wstring& path,
                                  const wchar_t* destination, std::wstring* createdDirectory) const {
  const std::wstring target = destination + path;
  std::wstring directory = ParentDirectory(target);
  if (directory != *createdDirectory) {
    if (CreateDirectoryChain(directory.c_str()) != kOk) return false;
    createdDirectory->swap(directory);
  }
  return entry.IsDirectory() || WriteEntry(entry, target.c_str());
}

bool CPackageReader::Contains(const PackageEntry& entry) const {
  return entry.offset <= length_ && entry.size <= length_ - entry.offset;
}

bool CPackageReader::WriteEntry(const PackageEntry& entry, const wchar_t* target) const {
  if (!bytes_ || !target || !*target || entry.IsDirectory() || !Contains(entry)) return false;
  COutputFile file;
  if (!file.Create(target)) return false;
  const uint8_t* next = bytes_ + entry.offset;
  for (uint32_t left = entry.size; left > 0;) {
    const uint32_t piece = std::min(left, kWritePieceBytes);
    if (!file.Write(next, piece)) return false;
    next += piece;
    left -= piece;
  }
  return file.Close();
}

bool CPackageReader::EntryBytes(const PackageEntry& entry, const uint8_t** bytes,
                                uint32_t* length) const {
  if (!bytes_ || !bytes || !length || entry.IsDirectory() || !Contains(entry)) return false;
  *bytes = bytes_ + entry.offset;
  *length = entry.size;
  return true;
}
