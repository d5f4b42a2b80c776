#include "package/package_reader.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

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

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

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
bool RegionsAreDisjoint(const PackageEntryList& list) {
  std::vector<std::pair<uint32_t, uint32_t>> regions;
  regions.reserve(list.size());
  for (const PackageEntry& entry : list) {
    if (entry.size) regions.emplace_back(entry.offset, entry.offset + entry.size);
  }
  std::sort(regions.begin(), regions.end());
  for (size_t i = 1; i < regions.size(); ++i) {
    if (regions[i].first < regions[i - 1].second) return false;
  }
  return true;
}

std::wstring ParentDirectory(const std::wstring& target) {
  size_t end = target.size();
  while (end > 0 && !IsSeparator(target[end - 1])) --end;
  return target.substr(0, end);
}

}  // namespace

// The bytes a directory owns: [begin, end).
struct CPackageReader::Region {
  uint32_t begin;
  uint32_t end;
};

void CPackageReader::Attach(const uint8_t* bytes, uint32_t length) {
  if (!bytes || !length) return;
  bytes_ = bytes;
  length_ = length;
}

// Reads the list at the end of `region`. Every entry's region must lie in
// `region` below the list itself, so each level of nesting is smaller than
// the one around it.
bool CPackageReader::ReadList(const Region& region, PackageEntryList* list,
                              uint32_t* listBegin) const {
  list->clear();
  BackwardCursor cursor(bytes_, region.begin, region.end);
  uint32_t count, base;
  if (!cursor.ReadU32(&count) || !cursor.ReadU32(&base)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const char* name;
    uint32_t nameLength, size, offset;
    uint8_t flags;
    if (!cursor.ReadName(&name, &nameLength) || !cursor.ReadByte(&flags) ||
        !cursor.ReadU32(&size) || !cursor.ReadU32(&offset)) {
      return false;
    }
    PackageEntry entry;
    if (!DecodeName(name, nameLength, &entry.name)) return false;
    entry.size = size;
    entry.offset = offset;
    entry.flags = flags;
    list->push_back(std::move(entry));
  }
  *listBegin = cursor.Position();
  for (PackageEntry& entry : *list) {
    const uint64_t begin = static_cast<uint64_t>(entry.offset) + base;
    if (begin < region.begin || begin + entry.size > *listBegin) return false;
    entry.offset = static_cast<uint32_t>(begin);
  }
  return RegionsAreDisjoint(*list);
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
  PackageEntryList top;
  uint32_t listBegin;
  if (!ReadList(Region{0, trailer.Position()}, &top, &listBegin)) return kErrBadData;
  for (const PackageEntry& entry : top) {
    if (entry.flags == kEntryDirectory) {
      if (!ReadDirectory(entry, L"\\", entries)) return kErrBadData;
    } else {
      entries->push_back(entry);
      entries->back().path = entry.name;
    }
  }
  return kOk;
}

bool CPackageReader::ReadDirectory(const PackageEntry& directory, const std::wstring& parentPath,
                                   PackageEntryList* entries) const {
  std::wstring path = parentPath;
  if (path.empty() || path.back() != L'\\') path += L'\\';
  path += directory.name;
  if (path.size() > kMaxDirectoryPathChars) return false;

  PackageEntryList list;
  uint32_t listBegin;
  const Region region{directory.offset, directory.offset + directory.size};
  if (!ReadList(region, &list, &listBegin)) return false;
  if (list.empty()) {
    entries->push_back(directory);
    entries->back().path = path + L"\\";
    return true;
  }
  for (const PackageEntry& entry : list) {
    if (entry.IsDirectory()) {
      if (!ReadDirectory(entry, path, entries)) return false;
      continue;
    }
    entries->push_back(entry);
    entries->back().path = path + L"\\" + entry.name;
  }
  return true;
}

bool CPackageReader::Extract(const PackageEntryList& entries, const wchar_t* filter,
                             const wchar_t* destination) const {
  if (!destination) return false;
  std::wstring createdDirectory;
  if (!filter || !*filter) {
    for (const PackageEntry& entry : entries) {
      if (!ExtractEntry(entry, destination, &createdDirectory)) return false;
    }
    return true;
  }
  for (const PackageEntry& entry : entries) {
    if (AsciiEqualsIgnoreCase(entry.path.c_str(), filter)) {
      return ExtractEntry(entry, destination, &createdDirectory);
    }
  }
  return false;
}

// Entries come depth first, so most share the directory of the one before;
// that directory is only made once.
bool CPackageReader::ExtractEntry(const PackageEntry& entry, const wchar_t* destination,
                                  std::wstring* createdDirectory) const {
  const std::wstring target = destination + entry.path;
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
