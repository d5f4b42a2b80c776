// Any bytes as a logo file: the decoder answers a premultiplied image or a
// failure, and resizing what it answers keeps colours within alpha; nothing
// is read outside its buffer (ASan) or overflows (UBSan).
//
// Each input is decoded as it is and, when that differs, with the CRC of
// every whole chunk set right: libpng refuses a chunk whose CRC is wrong
// before it parses it, and most mutations break one.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "logo/png_decoder.h"
#include "logo/resample.h"

namespace {

void CheckPremultiplied(const uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    if (pixels[0] > pixels[3] || pixels[1] > pixels[3] || pixels[2] > pixels[3]) __builtin_trap();
  }
}

// A result between an eighth and twice the image's size, from the input's
// length, and at most a 128 × 128 window of it.
void CheckResize(const CLogoBitmap& image, size_t size) {
  const uint64_t across = 1 + size % 16;
  const uint64_t down = 1 + size / 16 % 16;
  const uint32_t width = static_cast<uint32_t>(std::max<uint64_t>(1, image.Width() * across / 8));
  const uint32_t height = static_cast<uint32_t>(std::max<uint64_t>(1, image.Height() * down / 8));
  const int32_t left = static_cast<int32_t>(width / 3);
  const int32_t top = static_cast<int32_t>(height / 3);
  const LogoRect window = {left, top, static_cast<int32_t>(std::min<uint32_t>(width, left + 128)),
                           static_cast<int32_t>(std::min<uint32_t>(height, top + 128))};
  const size_t stride = static_cast<size_t>(window.right - window.left) * 4;
  std::vector<uint8_t> out(stride * static_cast<size_t>(window.bottom - window.top));
  const ResultCode result = ResampleLogo(image, width, height, window, out.data(), stride);
  if (result == kErrNoMemory) return;
  if (result != kOk) __builtin_trap();
  CheckPremultiplied(out.data(), out.size() / 4);
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// A copy of the file whose chunks all carry their right CRC, as far as the
// chunks are whole.
std::vector<uint8_t> WithRightCrcs(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  size_t at = 8;  // past the signature
  while (size - std::min(size, at) >= 12) {
    const uint32_t length = BigEndian32(&file[at]);
    if (length > size - at - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &file[at + 4], length + 4));
    for (int i = 0; i < 4; ++i)
      file[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + size_t{length};
  }
  return file;
}

void Check(const uint8_t* data, size_t size) {
  CLogoBitmap image;
  const ResultCode result = DecodePng(data, size, &image);
  if (result != kOk) {
    if (result != kErrBadData && result != kErrNoMemory && result != kErrInvalidArg)
      __builtin_trap();
    if (!image.IsEmpty()) __builtin_trap();
    return;
  }
  if (image.IsEmpty() || uint64_t{image.Width()} * image.Height() > kMaxLogoPixels)
    __builtin_trap();
  CheckPremultiplied(image.Pixels(), size_t{image.Width()} * image.Height());
  CheckResize(image, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  const std::vector<uint8_t> mended = WithRightCrcs(data, size);
  if (!std::equal(mended.begin(), mended.end(), data)) Check(mended.data(), mended.size());
  return 0;
}
