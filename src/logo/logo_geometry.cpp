#include "logo/logo_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

// Truncation toward zero. Converting a double outside the target's range is
// undefined; a quotient by a zero height is infinite and 0 / 0 is NaN.
int64_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9007199254740992.0;  // 2^53: well past any 32-bit sum
  return static_cast<int64_t>(std::max(-kLimit, std::min(kLimit, value)));
}

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::max(kMin32, std::min(kMax32, value)));
}

LogoRect Make(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}

// r > W / H. A rectangle without height makes the quotient +inf, -inf or NaN
// by the sign of W; those comparisons are spelled out instead of dividing
// by zero.
bool IsRelativelyWider(double r, int64_t W, int64_t H) {
  if (H == 0) return W < 0;
  return r > static_cast<double>(W) / static_cast<double>(H);
}

}  // namespace

LogoRect LogoDestination(const LogoRect& bounds, uint32_t width, uint32_t height) {
  // 64 bits: the difference of two 32-bit coordinates needs 33.
  const int64_t W = int64_t{bounds.right} - bounds.left;
  const int64_t H = int64_t{bounds.bottom} - bounds.top;
  const int64_t left = bounds.left;
  const int64_t top = bounds.top;
  if (width == 0 || height == 0) return Make(left, top, left, top);

  const double w = width;
  const double h = height;
  const double r = w / h;

  if (width <= W && height <= H) {
    const double s = static_cast<double>(W) / w;
    const int64_t destWidth = Truncate(w * s);
    const int64_t x = left + (W - destWidth) / 2;
    return Make(x, top, x + destWidth, top + Truncate(h * s));
  }
  if (IsRelativelyWider(r, W, H)) {
    return Make(left, top, bounds.right, top + Truncate(static_cast<double>(W) / r));
  }

  const double scaledWidth = static_cast<double>(H) * r;
  const int64_t x = left + Truncate((static_cast<double>(W) - scaledWidth) * 0.5);
  return Make(x, top, x + Truncate(scaledWidth), bounds.bottom);
}

LogoRect IntersectRects(const LogoRect& a, const LogoRect& b) {
  const LogoRect common = {std::max(a.left, b.left), std::max(a.top, b.top),
                           std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmptyRect(common)) return {common.left, common.top, common.left, common.top};
  return common;
}
