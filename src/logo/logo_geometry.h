// Where the logo goes inside the logo control's rectangle.
#pragma once

#include <cstdint>

// Left, top, right, bottom, as a Windows RECT: right and bottom lie just
// outside. A rectangle whose right is not past its left (or bottom not past
// its top) is empty.
struct LogoRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

inline bool operator==(const LogoRect& a, const LogoRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool IsEmptyRect(const LogoRect& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The rectangle a `width` × `height` image is drawn into, keeping its
// proportions, within `bounds`:
//  - an image that fits is widened to the full width of `bounds` and centred
//    across it; its height then may reach beyond the bottom of `bounds`;
//  - one relatively wider than `bounds` fills the width, from the top;
//  - any other fills the height and is centred across.
// Sizes are worked out in double precision and truncated toward zero at each
// step, so that artwork made for the dialog lands on the very same pixels on
// every build. A coordinate beyond 32 bits is cut at the nearest 32-bit value.
LogoRect LogoDestination(const LogoRect& bounds, uint32_t width, uint32_t height);

// The common part of two rectangles; an empty rectangle when they do not
// overlap.
LogoRect IntersectRects(const LogoRect& a, const LogoRect& b);
