#include "logo/logo_bitmap.h"

#include <new>

ResultCode CLogoBitmap::Allocate(uint32_t width, uint32_t height) {
  Clear();
  const uint64_t pixels = uint64_t{width} * height;
  if (pixels == 0 || pixels > kMaxLogoPixels) return kErrBadData;
  // Every pixel is written by the decoder or the resampler before it is read;
  // zeroing hundreds of megabytes first would only cost time.
  pixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(pixels) * 4]);
  if (!pixels_) return kErrNoMemory;
  width_ = width;
  height_ = height;
  return kOk;
}

void CLogoBitmap::Clear() {
  pixels_.reset();
  width_ = 0;
  height_ = 0;
}
