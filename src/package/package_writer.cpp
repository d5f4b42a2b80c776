/*
 * Writes a package front to back through a PackageSink, in the layout that the reader walks
 * backwards. A stack of open directories, with the top directory at its base, collects the records
 * of everything written inside each one. A file's bytes go out between OpenFile and CloseFile. A
 * directory's list goes out at CloseDirectory, after everything the directory holds. Finish writes
 * the top list and the marker. Every byte passes through Emit, whose failure persists.
 */
#include "package/package_writer.h"

#include <new>

#include "base/codepage.h"
#include "package/package_format.h"

namespace {

// Offsets and sizes are stored in 32 bits, so no byte may lie past this position.
constexpr uint64_t kMaxPackageBytes = 0xFFFFFFFFull;

bool IsStorableName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxEntryNameBytes;
}

}  // namespace

EntryNameCheck EncodeEntryName(const std::wstring& name, uint32_t codePage, std::string* ansi) {
  ansi->clear();
  switch (CheckEntryName(name)) {
    case EntryNameFault::kNone: break;
    case EntryNameFault::kUnsafe: return EntryNameCheck::kNotAllowed;
    case EntryNameFault::kReservedOnWindows: return EntryNameCheck::kNotOnWindows;
  }
  std::wstring back;
  // The name must convert back to itself; otherwise a character the code page cannot hold exactly
  // would be stored as a different name from the one that was checked.
  if (!WideToMultiByte(codePage, name.data(), name.size(), ansi) ||
      !MultiByteToWide(codePage, ansi->data(), ansi->size(), &back) || back != name) {
    ansi->clear();
    return EntryNameCheck::kNotInCodePage;
  }
  // The limit counts encoded bytes, so in a multibyte code page a name with fewer characters can
  // still be too long.
  return ansi->size() > kMaxEntryNameBytes ? EntryNameCheck::kTooLong : EntryNameCheck::kAccepted;
}

bool MemoryPackageSink::Write(const void* data, size_t size) {
  try {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

CPackageWriter::CPackageWriter(PackageSink* sink) : sink_(sink) {
  // The top directory has no name and base 0, matching the reader's top region, which begins at
  // byte 0.
  open_.push_back(Directory{std::string(), 0, {}});
}

bool CPackageWriter::Emit(const void* data, size_t size) {
  // Once failed_ is set, every later Emit fails, so Finish cannot complete a package that was cut
  // short.
  if (failed_ || position_ + size > kMaxPackageBytes || !sink_->Write(data, size)) {
    failed_ = true;
    return false;
  }
  position_ += size;
  return true;
}

bool CPackageWriter::EmitU32(uint32_t value) {
  uint8_t bytes[4];
  StoreLittleEndian32(value, bytes);
  return Emit(bytes, sizeof bytes);
}

// Records, base, count. Offsets are relative to the region's first byte,
// which is also the base.
bool CPackageWriter::EmitList(const Directory& directory) {
  for (const Record& record : directory.records) {
    // The fields go out in the reverse of the reader's backward order. For example, a file at byte
    // 20 in a directory that begins at 16 is stored with offset 4.
    if (!EmitU32(record.offset - directory.begin) || !EmitU32(record.size) ||
        !Emit(&record.flags, 1) || !Emit(record.name.data(), record.name.size()) ||
        !EmitU32(static_cast<uint32_t>(record.name.size()))) {
      return false;
    }
  }
  return EmitU32(directory.begin) && EmitU32(static_cast<uint32_t>(directory.records.size()));
}

bool CPackageWriter::OpenDirectory(const std::string& ansiName) {
  if (!Usable() || fileOpen_ || !IsStorableName(ansiName)) return false;
  // The region starts at the current position, which is also the base for its records' offsets.
  open_.push_back(Directory{ansiName, static_cast<uint32_t>(position_), {}});
  return true;
}

bool CPackageWriter::CloseDirectory() {
  if (!Usable() || fileOpen_ || open_.size() < 2) return false;
  // The directory is popped before its list is written, so the parent is on top to receive its
  // record.
  const Directory directory = std::move(open_.back());
  open_.pop_back();
  if (!EmitList(directory)) return false;
  // The size includes the list just written. An empty directory is therefore just its 8 bytes of
  // base and count.
  open_.back().records.push_back(Record{directory.name, directory.begin,
                                        static_cast<uint32_t>(position_ - directory.begin),
                                        kEntryDirectory});
  return true;
}

bool CPackageWriter::OpenFile(const std::string& ansiName) {
  if (!Usable() || fileOpen_ || !IsStorableName(ansiName)) return false;
  fileOpen_ = true;
  file_ = Record{ansiName, static_cast<uint32_t>(position_), 0, kEntryFile};
  return true;
}

bool CPackageWriter::WriteFileBytes(const void* data, size_t size) {
  return Usable() && fileOpen_ && Emit(data, size);
}

bool CPackageWriter::CloseFile() {
  if (!Usable() || !fileOpen_) return false;
  fileOpen_ = false;
  // For example, a file opened at position 100 and closed at 350 gets size 250.
  file_.size = static_cast<uint32_t>(position_ - file_.offset);
  open_.back().records.push_back(std::move(file_));
  return true;
}

bool CPackageWriter::Finish() {
  // Every OpenDirectory needs its CloseDirectory first, so only the top directory may remain open.
  if (!Usable() || fileOpen_ || open_.size() != 1) return false;
  if (!EmitList(open_[0]) || !Emit(kPackageMarker, kPackageMarkerLength) ||
      !EmitU32(kPackageMarkerLength)) {
    return false;
  }
  finished_ = true;
  return true;
}
