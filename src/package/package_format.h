// The package container: a tree of directories and files stored in one
// resource of the setup program and read from its end backwards.
//
//   package   = top directory region, marker, marker length
//   directory = entry regions, entry records, base, count
//   record    = offset (relative to base), size, flags, name, name length
//
// Every integer is an unsigned 32-bit little-endian value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint16_t kPackageResourceType = 256;
constexpr uint16_t kPackageResourceId = 170;

constexpr char kPackageMarker[] = "This is a file list .";
constexpr uint32_t kPackageMarkerLength = sizeof kPackageMarker - 1;

constexpr uint8_t kEntryFile = 0x00;
constexpr uint8_t kEntryDirectory = 0x80;

// Names are stored in an ANSI code page and are shorter than 260 bytes.
constexpr uint32_t kMaxEntryNameBytes = 259;
// A record without its name: offset, size, flags, name length.
constexpr uint32_t kRecordFixedBytes = 13;
// The end of a directory's list: base and count.
constexpr uint32_t kListTailBytes = 8;

enum class EntryNameFault {
  kNone,
  // Could leave the extraction directory: empty, "." or "..", or holds a
  // separator ("\", "/"), a drive or stream colon or a control character.
  kUnsafe,
  // Windows gives it no file of its own: a device name (CON, PRN, AUX, NUL,
  // COM1-9, LPT1-9, COM and LPT with a superscript 1-3, CONIN$, CONOUT$),
  // also with an extension, or a name ending in a point or a space.
  kReservedOnWindows,
};

EntryNameFault CheckEntryName(const std::wstring& name);

// A name that lands as itself, inside the extraction directory.
inline bool IsAcceptableEntryName(const std::wstring& name) {
  return CheckEntryName(name) == EntryNameFault::kNone;
}

inline uint32_t LoadLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void StoreLittleEndian32(uint32_t value, uint8_t* bytes) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
  bytes[2] = static_cast<uint8_t>(value >> 16);
  bytes[3] = static_cast<uint8_t>(value >> 24);
}
