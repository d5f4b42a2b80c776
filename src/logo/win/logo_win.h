// Drawing the product logo onto the setup dialog.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/win/scoped_handle.h"

// Reads the PNG file at `pngPath`, fits it into `rect` (in `dc`'s logical
// coordinates) keeping its proportions, resizes it smoothly and blends it
// over what `dc` already shows, transparent parts included. Only the part
// inside the DC's clipping region is computed.
//
// True when the file was decoded and drawn (an empty rectangle or a logo
// wholly clipped away draws nothing and still counts). False when the file is
// missing, unreadable, not a PNG or too large, and nothing is drawn; false
// too when GDI fails to draw. Nothing is kept between calls: every paint
// reads the file again.
[[nodiscard]] bool DrawLogo(HDC dc, const RECT& rect, const wchar_t* pngPath);

// A top-down 32-bit DIB section (`width` × `height`) whose pixels are at
// `*bits`: what the logo is blended from, premultiplied, as AlphaBlend wants
// its source. Null, `*bits` null, when GDI cannot make it.
ScopedBitmap CreateTopDownDib(HDC dc, int32_t width, int32_t height, uint8_t** bits);
