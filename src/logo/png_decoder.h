// PNG reading: the only way into libpng.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/result_codes.h"
#include "logo/logo_bitmap.h"

// No logo file comes near this; a larger one is not read into memory.
constexpr uint64_t kMaxPngFileBytes = uint64_t{64} << 20;

// Decodes the PNG held in `data` into `image`: any colour type and bit depth
// (palette, grey, grey with alpha, 16-bit, transparency chunks, interlaced),
// with premultiplied alpha. The stored values are taken as they are, 16-bit
// ones scaled to 8 bits; gamma and colour profile chunks are not applied.
//
// kErrInvalidArg for a null pointer; kErrBadData when the bytes are not a PNG
// the library reads, or when the image is larger than kMaxLogoPixels (known
// from its header, before anything is allocated for it); kErrNoMemory. On
// failure `image` is empty.
[[nodiscard]] ResultCode DecodePng(const uint8_t* data, size_t size, CLogoBitmap* image);

// Reads the file at `path` and decodes it as above. kErrOpenFailed when it
// cannot be opened; kErrBadData also for a file larger than kMaxPngFileBytes;
// kErrReadShort when reading stops early.
[[nodiscard]] ResultCode LoadPngFile(const wchar_t* path, CLogoBitmap* image);
