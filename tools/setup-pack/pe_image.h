// A 32- or 64-bit Windows executable, read and rewritten by setup-pack
// without any Windows tool: its resource tree can be read, changed and
// written back as a new resource section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One node of the resource tree: a directory (type, name or language level)
// or, at the bottom, a data item.
struct ResourceNode {
  bool named = false;
  uint16_t id = 0;
  std::u16string name;  // when named

  bool isData = false;
  // Directory
  uint32_t characteristics = 0;
  uint32_t timeDateStamp = 0;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  std::vector<ResourceNode> children;
  // Data
  std::vector<uint8_t> data;
  uint32_t codePage = 0;
};

class PeImage {
 public:
  // Parses headers, sections and the resource tree. False with a reason.
  bool Parse(std::vector<uint8_t> bytes, std::string* reason);

  // The data of the first language of resource (type, id), or null.
  const std::vector<uint8_t>* FindResource(uint16_t type, uint16_t id) const;

  // Makes (type, id) hold only `data`, language neutral; added when missing.
  void SetResource(uint16_t type, uint16_t id, std::vector<uint8_t> data);

  // The image with the resource tree written as its resource section and a
  // fresh checksum. False with a reason when the image has no room for it.
  bool Write(std::vector<uint8_t>* out, std::string* reason) const;

 private:
  struct Section {
    char name[8];
    uint32_t virtualSize;
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawPointer;
    uint32_t characteristics;
  };

  bool ParseResources(uint32_t directoryRva, std::string* reason);
  bool ParseDirectory(uint32_t sectionBase, uint32_t sectionSize, uint32_t offset, int depth,
                      ResourceNode* node, std::string* reason);
  // File offset of `size` bytes at `rva`, or false when they are not in the file.
  bool RvaToOffset(uint32_t rva, uint32_t size, uint32_t* offset) const;
  const Section* SectionOf(uint32_t rva) const;
  // True when no section but `last` has raw data at or after its start.
  bool RawDataEndsBefore(const Section* last) const;

  std::vector<uint8_t> bytes_;
  uint32_t peOffset_ = 0;
  uint32_t optionalOffset_ = 0;
  uint32_t dataDirectoryOffset_ = 0;
  uint32_t sectionTableOffset_ = 0;
  std::vector<Section> sections_;
  ResourceNode root_;
  bool hasResources_ = false;
};

// The PE checksum of an image whose checksum field is at `checksumOffset`.
uint32_t ComputePeChecksum(const std::vector<uint8_t>& image, uint32_t checksumOffset);
