// CPropertyBag: a fixed-capacity buffer of keyed values, the user data the
// run loop hands to its progress callback.
//
// Entries follow each other without gaps, in the order they were set:
//   offset 0  2 bytes  key (little-endian)
//   offset 2  4 bytes  value length n (little-endian)
//   offset 6  n bytes  value
// A key occurs at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ref_object.h"
#include "base/result_codes.h"

class CPropertyBag : public CRefObject {
 public:
  static constexpr uint32_t kEntryHeaderBytes = 6;

  // Without memory for the buffer the bag has capacity 0 and takes nothing.
  explicit CPropertyBag(uint32_t capacity);
  ~CPropertyBag() override;

  // Replaces the key's entry or appends one. The old entry is removed only
  // when what is free besides it could hold the new value (kErrNoMemory
  // otherwise, old entry kept). With no data: 0 when an entry was removed,
  // kErrNotFound when there was none. kErrNoMemory when the new entry does
  // not fit.
  [[nodiscard]] ResultCode SetValue(uint16_t key, const void* data, uint32_t length);

  // Copies the key's value into `buffer` (`bufferSize` bytes) and stores its
  // length in `length`; answers that length. kErrNotFound when there is no
  // entry; kErrBufferTooSmall (nothing copied, the length still stored) when
  // the value is longer than the buffer.
  [[nodiscard]] uint32_t GetValue(uint16_t key, void* buffer, uint32_t bufferSize,
                                  uint32_t* length) const;

  uint32_t Capacity() const { return capacity_; }
  uint32_t UsedLength() const { return used_; }
  // The entries as laid out (for tests and tools).
  const uint8_t* Bytes() const { return buffer_.get(); }

 private:
  // Offset of the key's entry, or `used_` when there is none.
  uint32_t Find(uint16_t key) const;
  uint32_t ValueLengthAt(uint32_t offset) const;

  uint32_t capacity_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t used_ = 0;
};
