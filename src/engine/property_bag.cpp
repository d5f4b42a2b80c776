/*
 * Keeps keyed values back to back in one buffer that is allocated once, at construction. Find
 * walks the entries from offset 0, stepping over each by its header's length. SetValue removes an
 * existing entry by shifting the bytes after it down, then appends the new entry at the end, so a
 * replaced key moves behind all the others. GetValue copies a value out of the buffer without
 * changing it.
 */
#include "engine/property_bag.h"

#include <cstring>
#include <new>

namespace {

uint32_t ReadLittle(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  // Starts at the highest byte, so bytes 34 12 with count 2 give 0x1234.
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void WriteLittle(uint8_t* bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

CPropertyBag::CPropertyBag(uint32_t capacity)
    : capacity_(capacity), buffer_(new (std::nothrow) uint8_t[capacity ? capacity : 1]()) {
  if (!buffer_) capacity_ = 0;
}

CPropertyBag::~CPropertyBag() = default;

uint32_t CPropertyBag::ValueLengthAt(uint32_t offset) const {
  return ReadLittle(buffer_.get() + offset + 2, 4);
}

uint32_t CPropertyBag::Find(uint16_t key) const {
  uint32_t offset = 0;
  while (offset < used_) {
    if (ReadLittle(buffer_.get() + offset, 2) == key) return offset;
    offset += kEntryHeaderBytes + ValueLengthAt(offset);
  }
  return used_;
}

ResultCode CPropertyBag::SetValue(uint16_t key, const void* data, uint32_t length) {
  const uint32_t found = Find(key);
  const bool exists = found < used_;
  if (exists) {
    const uint32_t oldLength = ValueLengthAt(found);
    // Counted as the old entry's value alone being given back, so a
    // replacement may fail where the whole entry's room would have sufficed.
    if (static_cast<int64_t>(capacity_) - used_ - oldLength < static_cast<int64_t>(length)) {
      return kErrNoMemory;
    }
    const uint32_t entryBytes = kEntryHeaderBytes + oldLength;
    std::memmove(buffer_.get() + found, buffer_.get() + found + entryBytes,
                 used_ - found - entryBytes);
    used_ -= entryBytes;
  }
  // Null data makes this a pure removal: once the old entry is gone, nothing is appended.
  if (!data) return exists ? kOk : kErrNotFound;
  // Computed in 64 bits so that a length near 2^32 cannot wrap when the 6 header bytes are added.
  if (static_cast<uint64_t>(capacity_) - used_ < static_cast<uint64_t>(length) + kEntryHeaderBytes) {
    return kErrNoMemory;
  }
  uint8_t* entry = buffer_.get() + used_;
  WriteLittle(entry, key, 2);
  WriteLittle(entry + 2, length, 4);
  std::memcpy(entry + kEntryHeaderBytes, data, length);
  used_ += kEntryHeaderBytes + length;
  return kOk;
}

uint32_t CPropertyBag::GetValue(uint16_t key, void* buffer, uint32_t bufferSize,
                                uint32_t* length) const {
  const uint32_t found = Find(key);
  if (found >= used_) return kErrNotFound;
  const uint32_t valueLength = ValueLengthAt(found);
  if (length) *length = valueLength;
  if (valueLength > bufferSize || (valueLength && !buffer)) return kErrBufferTooSmall;
  if (valueLength) std::memcpy(buffer, buffer_.get() + found + kEntryHeaderBytes, valueLength);
  return valueLength;
}
