// A decoded logo: 32-bit pixels in the byte order B, G, R, A (a Windows DIB's
// order), colours premultiplied by alpha, rows top-down without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/result_codes.h"

// No logo needs more; 256 MB of pixels is already more than a 32-bit setup
// process can count on. A header asking for more is refused before anything
// is allocated for it.
constexpr uint64_t kMaxLogoPixels = uint64_t{64} << 20;

class CLogoBitmap {
 public:
  CLogoBitmap() = default;
  CLogoBitmap(const CLogoBitmap&) = delete;
  CLogoBitmap& operator=(const CLogoBitmap&) = delete;

  // Replaces the pixels by uninitialised ones of the new size. kErrBadData for
  // a zero side or more than kMaxLogoPixels; kErrNoMemory. On failure the
  // bitmap is empty.
  [[nodiscard]] ResultCode Allocate(uint32_t width, uint32_t height);
  void Clear();

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  bool IsEmpty() const { return !pixels_; }
  size_t Stride() const { return static_cast<size_t>(width_) * 4; }

  uint8_t* Pixels() { return pixels_.get(); }
  const uint8_t* Pixels() const { return pixels_.get(); }
  const uint8_t* Row(uint32_t y) const { return pixels_.get() + y * Stride(); }
  uint8_t* Row(uint32_t y) { return pixels_.get() + y * Stride(); }

 private:
  std::unique_ptr<uint8_t[]> pixels_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};
