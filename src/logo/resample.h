// Smooth resizing of a premultiplied logo.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/result_codes.h"
#include "logo/logo_bitmap.h"
#include "logo/logo_geometry.h"

// Resizes `source` to `destWidth` × `destHeight` and writes the part `window`
// of the result (in the result's own coordinates, inside it) to `out`, rows
// `outStride` bytes apart, in the source's pixel format. Only that part is
// computed, so a logo stretched far beyond what a device shows costs only
// what is shown.
//
// Shrinking averages the source pixels each result pixel covers (area
// averaging); enlarging interpolates linearly between the nearest source
// pixel centres, edges repeated. Both keep every colour at most its alpha.
//
// kErrInvalidArg for an empty source or window, a window outside the result,
// or a null or too short output; kErrNoMemory.
[[nodiscard]] ResultCode ResampleLogo(const CLogoBitmap& source, uint32_t destWidth,
                                      uint32_t destHeight, const LogoRect& window, uint8_t* out,
                                      size_t outStride);
