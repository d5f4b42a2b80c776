/*
 * Reads a PE image's headers, section table and resource tree into memory, lets the tree be
 * changed, and writes a new image with the tree laid out as a resource section. Parse copies every
 * resource data item out of the file bytes into ResourceNode trees, so FindResource and
 * SetResource work on root_ alone. Write then goes back to the saved bytes_ for the headers, the
 * kept sections and the tail. Parse must succeed before any other method is used, because each one
 * relies on the offsets and sections it records. ResourceSectionBuilder serializes the tree, and
 * ComputePeChecksum seals the result.
 */
#include "pe_image.h"

#include <algorithm>
#include <cstring>

namespace {

// Each section table entry is 40 bytes. The two indices select entries of the optional header's
// data directory, each 8 bytes long (address, then size).
constexpr uint32_t kSectionHeaderBytes = 40;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kSecurityDirectoryIndex = 4;
constexpr uint32_t kResourceSectionFlags = 0x40000040;  // initialized data, readable
constexpr int kResourceLevels = 3;                       // type, name, language
// The section starts on a page of the file, so that a loader can map the
// package from the file instead of reading it into memory.
constexpr uint32_t kPageBytes = 4096;

// These little-endian reads and writes do no bounds checks, so every caller first proves that the
// bytes lie inside the vector.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Rounds up to a multiple of the alignment: AlignUp(0x5A00, 0x1000) is 0x6000. An alignment of 0
// leaves the value unchanged.
uint64_t AlignUp(uint64_t value, uint32_t alignment) {
  return alignment ? (value + alignment - 1) / alignment * alignment : value;
}

// Named entries first, in their own order; then ids ascending, as the loader
// searches them.
void SortEntries(std::vector<ResourceNode>* children) {
  // Named entries come before numbered ones. Two named entries compare equal, so stable_sort keeps
  // their order. Numbered entries are ordered by id.
  std::stable_sort(children->begin(), children->end(),
                   [](const ResourceNode& a, const ResourceNode& b) {
                     if (a.named != b.named) return a.named;
                     return !a.named && a.id < b.id;
                   });
}

// Only numbered children match, so a named entry is never found by id. The template serves both
// const and non-const nodes.
template <typename Node>
Node* FindChild(Node* parent, uint16_t id) {
  for (Node& child : parent->children) {
    if (!child.named && child.id == id) return &child;
  }
  return nullptr;
}

// The directory `id` below `parent`; a data item in its place becomes one.
ResourceNode* FindOrAddDirectory(ResourceNode* parent, uint16_t id) {
  // If a data item sits where a directory is wanted, it is reset to an empty directory that keeps
  // only its id, so the caller can add levels below it.
  if (ResourceNode* found = FindChild(parent, id)) {
    if (found->isData) {
      *found = ResourceNode();
      found->id = id;
    }
    return found;
  }
  ResourceNode child;
  child.id = id;
  parent->children.push_back(std::move(child));
  SortEntries(&parent->children);
  // The child is looked up again after sorting: push_back and the sort move the children, so a
  // pointer taken before them would dangle.
  return FindChild(parent, id);
}

// Lays the resource tree out as a section: directory tables (breadth first),
// name strings, data entries, then the data itself.
class ResourceSectionBuilder {
 public:
  // sectionRva_ is the address the section will be loaded at. Data entries hold absolute RVAs, so
  // Build needs it before it places anything.
  explicit ResourceSectionBuilder(uint32_t sectionRva) : sectionRva_(sectionRva) {}

  std::vector<uint8_t> Build(const ResourceNode& root) {
    // An index loop is used because directories grows while it is walked, which yields
    // breadth-first order. Each child goes to leaves_ or directories, and named children also go
    // to names_.
    std::vector<const ResourceNode*> directories{&root};
    for (size_t i = 0; i < directories.size(); ++i) {
      for (const ResourceNode& child : directories[i]->children) {
        if (child.named) names_.push_back(&child);
        (child.isData ? leaves_ : directories).push_back(&child);
      }
    }
    // This first pass only computes offsets. A directory table is 16 header bytes plus 8 per
    // entry. Example: root, type and name levels with one child each take 24 bytes apiece, 72 in
    // all. With no names, the one data entry sits at 72 (already 4-aligned) and ends at 88, and
    // its data starts at 88, the next multiple of 8.
    uint32_t at = 0;
    for (const ResourceNode* directory : directories) {
      directoryOffset_.push_back({directory, at});
      at += 16 + 8 * static_cast<uint32_t>(directory->children.size());
    }
    for (const ResourceNode* named : names_) {
      nameOffset_.push_back({named, at});
      // A name is a 16-bit length followed by that many UTF-16 units, with no terminator.
      at += 2 + 2 * static_cast<uint32_t>(named->name.size());
    }
    at = static_cast<uint32_t>(AlignUp(at, 4));
    for (const ResourceNode* leaf : leaves_) {
      leafOffset_.push_back({leaf, at});
      at += 16;
    }
    std::vector<uint32_t> dataOffsets;
    for (const ResourceNode* leaf : leaves_) {
      at = static_cast<uint32_t>(AlignUp(at, 8));
      dataOffsets.push_back(at);
      at += static_cast<uint32_t>(leaf->data.size());
    }
    // The second pass fills the zeroed buffer. The fourth word of each data entry stays zero.
    out_.assign(at, 0);
    for (const auto& [directory, offset] : directoryOffset_) WriteDirectory(*directory, offset);
    for (const auto& [named, offset] : nameOffset_) {
      Put16(&out_, offset, static_cast<uint16_t>(named->name.size()));
      for (size_t i = 0; i < named->name.size(); ++i) Put16(&out_, offset + 2 + 2 * i, named->name[i]);
    }
    for (size_t i = 0; i < leaves_.size(); ++i) {
      const uint32_t entry = leafOffset_[i].second;
      // The first word of a data entry is an RVA, not an offset within the section.
      Put32(&out_, entry, sectionRva_ + dataOffsets[i]);
      Put32(&out_, entry + 4, static_cast<uint32_t>(leaves_[i]->data.size()));
      Put32(&out_, entry + 8, leaves_[i]->codePage);
      if (!leaves_[i]->data.empty()) {
        std::memcpy(&out_[dataOffsets[i]], leaves_[i]->data.data(), leaves_[i]->data.size());
      }
    }
    // out_ is moved out, so each builder serves a single Build.
    return std::move(out_);
  }

 private:
  using Placed = std::vector<std::pair<const ResourceNode*, uint32_t>>;

  // The first pass places every node of the tree being built, so the 0 fallback is not reached for
  // them.
  static uint32_t OffsetOf(const Placed& placed, const ResourceNode* node) {
    for (const auto& [candidate, offset] : placed) {
      if (candidate == node) return offset;
    }
    return 0;
  }

  void WriteDirectory(const ResourceNode& directory, uint32_t offset) {
    Put32(&out_, offset, directory.characteristics);
    Put32(&out_, offset + 4, directory.timeDateStamp);
    Put16(&out_, offset + 8, directory.majorVersion);
    Put16(&out_, offset + 10, directory.minorVersion);
    // Named children go into the first count and all other children into the second.
    uint16_t named = 0;
    for (const ResourceNode& child : directory.children) named += child.named ? 1 : 0;
    Put16(&out_, offset + 12, named);
    Put16(&out_, offset + 14, static_cast<uint16_t>(directory.children.size() - named));
    uint32_t entry = offset + 16;
    for (const ResourceNode& child : directory.children) {
      // The high bit marks a name offset in the first word and a subdirectory offset in the
      // second. A data entry's offset is written with that bit clear.
      Put32(&out_, entry, child.named ? 0x80000000u | OffsetOf(nameOffset_, &child) : child.id);
      Put32(&out_, entry + 4, child.isData ? OffsetOf(leafOffset_, &child)
                                           : 0x80000000u | OffsetOf(directoryOffset_, &child));
      entry += 8;
    }
  }

  uint32_t sectionRva_;
  std::vector<const ResourceNode*> names_, leaves_;
  Placed directoryOffset_, nameOffset_, leafOffset_;
  std::vector<uint8_t> out_;
};

}  // namespace

// Sums the image as 16-bit little-endian words, folding carries back into the low 16 bits, skips
// the two words of the checksum field, and adds the file size. An odd last byte counts as a word
// with a zero high byte. Example: bytes 01 02 03, with the field elsewhere, give 0x0201 + 0x0003 =
// 0x0204; adding size 3 gives 0x0207.
uint32_t ComputePeChecksum(const std::vector<uint8_t>& image, uint32_t checksumOffset) {
  uint64_t sum = 0;
  const size_t size = image.size();
  for (size_t i = 0; i < size; i += 2) {
    if (i == checksumOffset || i == checksumOffset + 2) continue;
    sum += image[i] | (i + 1 < size ? image[i + 1] << 8 : 0);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + size);
}

bool PeImage::Parse(std::vector<uint8_t> bytes, std::string* reason) {
  // The bytes are kept because Write copies from them later.
  bytes_ = std::move(bytes);
  const size_t size = bytes_.size();
  // 0x40 bytes are needed to cover the field at 0x3C, which holds the PE header offset.
  if (size < 0x40 || bytes_[0] != 'M' || bytes_[1] != 'Z') {
    *reason = "not a Windows executable (no MZ header)";
    return false;
  }
  peOffset_ = Get32(bytes_, 0x3C);
  // An odd offset is refused, which keeps the checksum field at an even offset where
  // ComputePeChecksum's word loop can skip it. The 24 bytes are the signature and the file header.
  if (peOffset_ % 2 || uint64_t{peOffset_} + 24 > size || Get32(bytes_, peOffset_) != 0x00004550) {
    *reason = "not a PE executable";
    return false;
  }
  const uint16_t sectionCount = Get16(bytes_, peOffset_ + 6);
  const uint16_t optionalSize = Get16(bytes_, peOffset_ + 20);
  optionalOffset_ = peOffset_ + 24;
  // optionalSize must be at least 2 so the magic can be read.
  if (uint64_t{optionalOffset_} + optionalSize > size || optionalSize < 2) {
    *reason = "truncated PE headers";
    return false;
  }
  const uint16_t magic = Get16(bytes_, optionalOffset_);
  // The two accepted magic values differ in where the data directory count sits, 108 or 92 bytes
  // into the optional header, and the directory array follows it. The header must hold the first
  // five directories, and the count must pass the security index, because Write reads and clears
  // that entry.
  const uint32_t directoryCountField = magic == 0x20B ? 108 : 92;
  dataDirectoryOffset_ = optionalOffset_ + directoryCountField + 4;
  if ((magic != 0x10B && magic != 0x20B) || directoryCountField + 4 + 8 * 5 > optionalSize ||
      Get32(bytes_, optionalOffset_ + directoryCountField) <= kSecurityDirectoryIndex) {
    *reason = "unsupported optional header";
    return false;
  }
  const uint32_t sectionAlignment = Get32(bytes_, optionalOffset_ + 32);
  const uint32_t fileAlignment = Get32(bytes_, optionalOffset_ + 36);
  // The file alignment must be a power of two from 512 to 65536, and the section alignment a power
  // of two at least as large. Write's AlignUp calls rely on both.
  if (fileAlignment < 512 || fileAlignment > 65536 || (fileAlignment & (fileAlignment - 1)) ||
      sectionAlignment < fileAlignment || (sectionAlignment & (sectionAlignment - 1))) {
    *reason = "unsupported section or file alignment";
    return false;
  }
  sectionTableOffset_ = optionalOffset_ + optionalSize;
  if (uint64_t{sectionTableOffset_} + uint64_t{sectionCount} * kSectionHeaderBytes > size) {
    *reason = "truncated section table";
    return false;
  }
  sections_.clear();
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint32_t at = sectionTableOffset_ + i * kSectionHeaderBytes;
    Section section;
    std::memcpy(section.name, &bytes_[at], 8);
    section.virtualSize = Get32(bytes_, at + 8);
    section.virtualAddress = Get32(bytes_, at + 12);
    section.rawSize = Get32(bytes_, at + 16);
    section.rawPointer = Get32(bytes_, at + 20);
    section.characteristics = Get32(bytes_, at + 36);
    // A section with a raw size of 0 may have any raw pointer.
    if (section.rawSize && uint64_t{section.rawPointer} + section.rawSize > size) {
      *reason = "a section lies beyond the end of the file";
      return false;
    }
    sections_.push_back(section);
  }
  // root_ is reset so a second Parse does not add to the previous tree. A resource RVA of 0 means
  // no resources, which is not an error.
  root_ = ResourceNode();
  const uint32_t resourceRva = Get32(bytes_, dataDirectoryOffset_ + 8 * kResourceDirectoryIndex);
  hasResources_ = resourceRva != 0;
  return !hasResources_ || ParseResources(resourceRva, reason);
}

// Any other section whose raw data reaches past last's start fails the test. last itself is
// skipped by address.
bool PeImage::RawDataEndsBefore(const Section* last) const {
  for (const Section& section : sections_) {
    if (&section != last && section.rawSize &&
        uint64_t{section.rawPointer} + section.rawSize > last->rawPointer) {
      return false;
    }
  }
  return true;
}

const PeImage::Section* PeImage::SectionOf(uint32_t rva) const {
  for (const Section& section : sections_) {
    // The larger of the two sizes counts, so an RVA in raw padding past virtualSize still maps to
    // its section. The first matching section wins.
    const uint32_t extent = std::max(section.virtualSize, section.rawSize);
    if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) return &section;
  }
  return nullptr;
}

bool PeImage::RvaToOffset(uint32_t rva, uint32_t size, uint32_t* offset) const {
  const Section* section = SectionOf(rva);
  if (!section) return false;
  const uint32_t within = rva - section->virtualAddress;
  // The checks are written as subtractions so no sum can overflow. Example: a raw size of 0x200
  // with within at 0x1F0 leaves 0x10 bytes, so a size of 16 passes and 17 fails.
  if (within > section->rawSize || size > section->rawSize - within) return false;
  *offset = section->rawPointer + within;
  return true;
}

bool PeImage::ParseResources(uint32_t directoryRva, std::string* reason) {
  const Section* section = SectionOf(directoryRva);
  uint32_t base;
  if (!section || !RvaToOffset(directoryRva, 16, &base)) {
    *reason = "the resource directory is not in the file";
    return false;
  }
  // Resource offsets count from the directory's start, which may lie inside the section. The bytes
  // from there to the end of the section's raw data bound every offset.
  const uint32_t available = section->rawPointer + section->rawSize - base;
  return ParseDirectory(base, available, 0, 0, &root_, reason);
}

bool PeImage::ParseDirectory(uint32_t sectionBase, uint32_t sectionSize, uint32_t offset,
                             int depth, ResourceNode* node, std::string* reason) {
  *reason = "malformed resource directory";
  // The reason is set first so every early return carries it. Depth 0 is the root, and a fourth
  // level is refused, which also ends any loop of subdirectory offsets that point back up.
  if (depth >= kResourceLevels || offset > sectionSize || sectionSize - offset < 16) return false;
  const uint32_t at = sectionBase + offset;
  node->characteristics = Get32(bytes_, at);
  node->timeDateStamp = Get32(bytes_, at + 4);
  node->majorVersion = Get16(bytes_, at + 8);
  node->minorVersion = Get16(bytes_, at + 10);
  const uint32_t count = uint32_t{Get16(bytes_, at + 12)} + Get16(bytes_, at + 14);
  // Division instead of multiplication keeps this bound free of overflow. Entries are 8 bytes each
  // after the 16-byte header.
  if ((sectionSize - offset - 16) / 8 < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = at + 16 + 8 * i;
    const uint32_t nameField = Get32(bytes_, entry);
    const uint32_t dataField = Get32(bytes_, entry + 4);
    ResourceNode child;
    if (nameField & 0x80000000u) {
      const uint32_t nameOffset = nameField & 0x7FFFFFFFu;
      // The name's length counts UTF-16 units, so the bound allows two bytes per unit after the
      // length word.
      if (nameOffset > sectionSize || sectionSize - nameOffset < 2) return false;
      const uint32_t length = Get16(bytes_, sectionBase + nameOffset);
      if ((sectionSize - nameOffset - 2) / 2 < length) return false;
      child.named = true;
      for (uint32_t c = 0; c < length; ++c) {
        child.name.push_back(static_cast<char16_t>(Get16(bytes_, sectionBase + nameOffset + 2 + 2 * c)));
      }
    } else {
      child.id = static_cast<uint16_t>(nameField);
    }
    if (dataField & 0x80000000u) {
      if (!ParseDirectory(sectionBase, sectionSize, dataField & 0x7FFFFFFFu, depth + 1, &child, reason)) {
        return false;
      }
    } else {
      // A data entry is 16 bytes: RVA, size, code page and a reserved word. RvaToOffset must find
      // its data in the file, and the data is copied so the tree no longer depends on bytes_.
      if (dataField > sectionSize || sectionSize - dataField < 16) return false;
      const uint32_t dataRva = Get32(bytes_, sectionBase + dataField);
      const uint32_t dataSize = Get32(bytes_, sectionBase + dataField + 4);
      uint32_t dataOffset;
      if (!RvaToOffset(dataRva, dataSize, &dataOffset)) return false;
      child.isData = true;
      child.codePage = Get32(bytes_, sectionBase + dataField + 8);
      child.data.assign(bytes_.begin() + dataOffset, bytes_.begin() + dataOffset + dataSize);
    }
    node->children.push_back(std::move(child));
  }
  // On success the reason is left empty.
  reason->clear();
  return true;
}

// Only a numbered type and id match. The first language child is taken, and a directory in its
// place yields null.
const std::vector<uint8_t>* PeImage::FindResource(uint16_t type, uint16_t id) const {
  const ResourceNode* typeNode = FindChild(&root_, type);
  const ResourceNode* nameNode = typeNode ? FindChild(typeNode, id) : nullptr;
  if (!nameNode || nameNode->children.empty() || !nameNode->children[0].isData) return nullptr;
  return &nameNode->children[0].data;
}

// The type and name levels are created when missing. Every language of (type, id) is dropped for
// one data item with language id 0 and code page 0.
void PeImage::SetResource(uint16_t type, uint16_t id, std::vector<uint8_t> data) {
  ResourceNode* nameNode = FindOrAddDirectory(FindOrAddDirectory(&root_, type), id);
  ResourceNode language;
  language.isData = true;
  language.data = std::move(data);
  nameNode->children.clear();
  nameNode->children.push_back(std::move(language));
}

bool PeImage::Write(std::vector<uint8_t>* out, std::string* reason) const {
  const uint32_t sectionAlignment = Get32(bytes_, optionalOffset_ + 32);
  const uint32_t fileAlignment = Get32(bytes_, optionalOffset_ + 36);
  // Where the headers and the section data end; what follows is kept after
  // the new section (symbols, overlay).
  const uint32_t sizeOfHeaders = Get32(bytes_, optionalOffset_ + 60);
  // rawEnd starts at the end of the headers or the section table and grows to the furthest raw
  // data. firstRaw is the lowest raw pointer, the limit a new section header must stay below.
  uint64_t rawEnd = std::max<uint64_t>(
      sizeOfHeaders, sectionTableOffset_ + uint64_t{kSectionHeaderBytes} * sections_.size());
  uint32_t firstRaw = static_cast<uint32_t>(bytes_.size());
  uint64_t virtualEnd = 0;
  size_t lastByAddress = 0;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (s.rawSize) {
      rawEnd = std::max<uint64_t>(rawEnd, uint64_t{s.rawPointer} + s.rawSize);
      firstRaw = std::min(firstRaw, s.rawPointer);
    }
    const uint64_t end = uint64_t{s.virtualAddress} + std::max(s.virtualSize, s.rawSize);
    // Using >= means that when two sections end at the same address, the later one in the table is
    // chosen.
    if (end >= virtualEnd) {
      virtualEnd = end;
      lastByAddress = i;
    }
  }
  if (rawEnd > bytes_.size()) {
    *reason = "the headers reach beyond the end of the file";
    return false;
  }
  // What follows the sections is kept (symbols, appended data), except a
  // signature: the change breaks it, and its stale bytes would stay in the
  // file that is signed next, inside what that signature covers.
  uint64_t tailEnd = bytes_.size();
  const uint32_t signatureOffset = Get32(bytes_, dataDirectoryOffset_ + 8 * kSecurityDirectoryIndex);
  const uint32_t signatureSize = Get32(bytes_, dataDirectoryOffset_ + 8 * kSecurityDirectoryIndex + 4);
  if (signatureSize != 0) {
    // Signing tools append the table, padded to 8 bytes, as the file's last bytes.
    const uint64_t signatureEnd = uint64_t{signatureOffset} + signatureSize;
    // A signature must lie after all raw data and, once padded to 8 bytes, end at the end of the
    // file. Only then can its bytes be dropped as the last part of the tail.
    if (signatureOffset < rawEnd || signatureEnd > bytes_.size() ||
        AlignUp(signatureEnd, 8) < bytes_.size()) {
      *reason = "the stub's signature is not where signing tools put it, at the end of the "
                "file: build from an unsigned stub";
      return false;
    }
    tailEnd = signatureOffset;
  }
  // The resource section is rewritten where it is when nothing follows it,
  // otherwise a new one is added after every other section.
  const uint32_t resourceRva = Get32(bytes_, dataDirectoryOffset_ + 8 * kResourceDirectoryIndex);
  const Section* current = hasResources_ ? SectionOf(resourceRva) : nullptr;
  const uint32_t tableEnd = sectionTableOffset_ + static_cast<uint32_t>(sections_.size()) * kSectionHeaderBytes;
  // The section is rewritten in place only when the resource directory starts it, it is last both
  // in memory and in the file, and its data follows the section table. In that case its header is
  // reused and its old bytes are dropped.
  const bool inPlace = current && current == &sections_[lastByAddress] &&
                       current->virtualAddress == resourceRva && current->rawSize &&
                       current->rawPointer >= tableEnd && current->rawPointer + current->rawSize == rawEnd &&
                       RawDataEndsBefore(current);
  const size_t index = inPlace ? lastByAddress : sections_.size();
  const uint32_t sectionCount = static_cast<uint32_t>(sections_.size()) + (inPlace ? 0 : 1);
  const uint64_t headersEnd =
      AlignUp(sectionTableOffset_ + uint64_t{sectionCount} * kSectionHeaderBytes, fileAlignment);
  // The section table, plus a new entry when one is added, rounded up to the file alignment, must
  // end before the first section's raw data.
  if (headersEnd > firstRaw) {
    *reason = "no room for another section header in the stub";
    return false;
  }
  // A new section goes after the highest section end or the headers, whichever is later, aligned
  // to the section alignment.
  const uint64_t newRva =
      inPlace ? current->virtualAddress
              : AlignUp(std::max(virtualEnd, headersEnd), sectionAlignment);
  const uint64_t keptBytes = inPlace ? current->rawPointer : rawEnd;
  // The section's file offset is rounded up to a page. Example: kept bytes that end at 0x5A00 put
  // the section at 0x6000.
  const uint64_t rawPointer = AlignUp(std::max(keptBytes, headersEnd), kPageBytes);
  if (newRva >= 0xFFFFFFFFull) {
    *reason = "the executable would pass 4 GiB";
    return false;
  }
  const uint32_t rva = static_cast<uint32_t>(newRva);
  // The section is built only once its RVA is fixed, because its data entries store absolute RVAs.
  std::vector<uint8_t> section = ResourceSectionBuilder(rva).Build(root_);
  const uint64_t rawSize = AlignUp(section.size(), fileAlignment);
  // The image size can be taken from this section alone because the resource section is last in
  // memory.
  const uint64_t imageSize = AlignUp(uint64_t{rva} + section.size(), sectionAlignment);
  if (rawPointer + rawSize + (tailEnd - rawEnd) > 0xFFFFFFFFull || imageSize > 0xFFFFFFFFull) {
    *reason = "the executable would pass 4 GiB";
    return false;
  }

  std::vector<uint8_t>& image = *out;
  // In place, keptBytes drops the old resource data; otherwise everything through rawEnd is kept.
  // The gap before rawPointer and the padding after the section are zero-filled, and then the tail
  // from rawEnd up to tailEnd follows.
  image.assign(bytes_.begin(), bytes_.begin() + keptBytes);
  image.resize(rawPointer, 0);
  image.insert(image.end(), section.begin(), section.end());
  image.resize(rawPointer + rawSize, 0);
  image.insert(image.end(), bytes_.begin() + rawEnd, bytes_.begin() + tailEnd);
  // The shift is how far the tail moved. Example: rawEnd 0x5A00 and a section at 0x6000 with raw
  // size 0x400 give a shift of 0xA00.
  const uint32_t shift = static_cast<uint32_t>(rawPointer + rawSize - rawEnd);

  // A new header slot lies below headersEnd and therefore below firstRaw, inside the copied bytes,
  // so it is cleared before it is filled.
  const uint32_t header = sectionTableOffset_ + static_cast<uint32_t>(index) * kSectionHeaderBytes;
  if (!inPlace) {
    std::fill(image.begin() + header, image.begin() + header + kSectionHeaderBytes, 0);
    std::memcpy(&image[header], ".rsrc\0\0\0", 8);
    Put16(&image, peOffset_ + 6, static_cast<uint16_t>(sectionCount));
    // The headers size is only ever raised, never lowered.
    if (sizeOfHeaders < headersEnd) {
      Put32(&image, optionalOffset_ + 60, static_cast<uint32_t>(headersEnd));
    }
  }
  Put32(&image, header + 8, static_cast<uint32_t>(section.size()));
  Put32(&image, header + 12, rva);
  Put32(&image, header + 16, static_cast<uint32_t>(rawSize));
  Put32(&image, header + 20, static_cast<uint32_t>(rawPointer));
  Put32(&image, header + 36, kResourceSectionFlags);
  // The resource section is the last one in memory either way.
  Put32(&image, optionalOffset_ + 56, static_cast<uint32_t>(imageSize));
  Put32(&image, dataDirectoryOffset_ + 8 * kResourceDirectoryIndex, rva);
  Put32(&image, dataDirectoryOffset_ + 8 * kResourceDirectoryIndex + 4,
        static_cast<uint32_t>(section.size()));
  // The signature is gone with its bytes; the symbols move with the tail.
  Put32(&image, dataDirectoryOffset_ + 8 * kSecurityDirectoryIndex, 0);
  Put32(&image, dataDirectoryOffset_ + 8 * kSecurityDirectoryIndex + 4, 0);
  const uint32_t symbols = Get32(image, peOffset_ + 12);
  // The symbol table pointer is moved only when it pointed into the tail.
  if (symbols >= rawEnd) Put32(&image, peOffset_ + 12, symbols + shift);
  const uint32_t checksumOffset = optionalOffset_ + 64;
  // This is the last step, so the checksum covers every other byte of the final image.
  Put32(&image, checksumOffset, ComputePeChecksum(image, checksumOffset));
  return true;
}
