#include "logo/win/logo_win.h"

#include <algorithm>
#include <cstdint>

#include "base/win/scoped_handle.h"
#include "logo/logo_bitmap.h"
#include "logo/logo_geometry.h"
#include "logo/png_decoder.h"
#include "logo/resample.h"

namespace {

// The visible part is resized and blended in bands of about this many
// pixels, so that memory stays small whatever the size of the device.
constexpr uint32_t kBandPixels = 1u << 20;

bool Blend(HDC dc, const CLogoBitmap& image, const LogoRect& dest, const LogoRect& visible) {
  const int64_t destWidth = int64_t{dest.right} - dest.left;
  const int64_t destHeight = int64_t{dest.bottom} - dest.top;
  // The resized image's own coordinates must fit a rectangle of 32-bit
  // values; only a rectangle far beyond any screen comes near that.
  if (destWidth > INT32_MAX || destHeight > INT32_MAX) return false;
  const int32_t width = visible.right - visible.left;
  const int32_t bandHeight =
      static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(visible.bottom - visible.top),
                                              std::max<uint32_t>(1, kBandPixels / width)));
  ScopedMemoryDC memoryDC(::CreateCompatibleDC(dc));
  if (!memoryDC) return false;
  uint8_t* bits = nullptr;
  ScopedBitmap band = CreateTopDownDib(dc, width, bandHeight, &bits);
  if (!band || !bits) return false;
  ScopedSelectObject selected(memoryDC.Get(), band.Get());

  const BLENDFUNCTION over = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (int32_t top = visible.top; top < visible.bottom; top += bandHeight) {
    const int32_t height = std::min(bandHeight, visible.bottom - top);
    // The window in the resized image's own coordinates.
    const LogoRect window = {visible.left - dest.left, top - dest.top, visible.right - dest.left,
                             top + height - dest.top};
    // GDI may still be working on the section from the previous band.
    ::GdiFlush();
    if (ResampleLogo(image, static_cast<uint32_t>(destWidth), static_cast<uint32_t>(destHeight),
                     window, bits, static_cast<size_t>(width) * 4) != kOk) {
      return false;
    }
    if (!::AlphaBlend(dc, visible.left, top, width, height, memoryDC.Get(), 0, 0, width, height,
                      over)) {
      return false;
    }
  }
  return true;
}

}  // namespace

ScopedBitmap CreateTopDownDib(HDC dc, int32_t width, int32_t height, uint8_t** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  ScopedBitmap bitmap(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  *bits = static_cast<uint8_t*>(pixels);
  return bitmap;
}


bool DrawLogo(HDC dc, const RECT& rect, const wchar_t* pngPath) {
  if (!dc || !pngPath) return false;
  CLogoBitmap image;
  if (LoadPngFile(pngPath, &image) != kOk) return false;

  const LogoRect bounds = {static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.top),
                           static_cast<int32_t>(rect.right), static_cast<int32_t>(rect.bottom)};
  const LogoRect dest = LogoDestination(bounds, image.Width(), image.Height());
  RECT clip = {};
  if (::GetClipBox(dc, &clip) == ERROR) return false;
  const LogoRect visible =
      IntersectRects(dest, {static_cast<int32_t>(clip.left), static_cast<int32_t>(clip.top),
                            static_cast<int32_t>(clip.right), static_cast<int32_t>(clip.bottom)});
  if (IsEmptyRect(visible)) return true;
  return Blend(dc, image, dest, visible);
}
