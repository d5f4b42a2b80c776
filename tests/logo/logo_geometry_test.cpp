#include "logo/logo_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const LogoRect& rect) {
  return out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
             << ")";
}

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct DestinationCase {
  const char* name;
  LogoRect bounds;
  uint32_t width;
  uint32_t height;
  LogoRect expected;
};

const DestinationCase kDestinationCases[] = {
    // An image of the rectangle's own size stays where it is.
    {"same size", {0, 0, 400, 100}, 400, 100, {0, 0, 400, 100}},
    {"same size, moved", {25, -40, 425, 60}, 400, 100, {25, -40, 425, 60}},
    // A smaller image is widened to the full width; its height follows and
    // reaches beyond the bottom.
    {"smaller", {0, 0, 400, 100}, 200, 80, {0, 0, 400, 160}},
    {"smaller, moved", {10, 20, 410, 120}, 200, 80, {10, 20, 410, 180}},
    {"narrow and fitting", {0, 0, 400, 100}, 1, 100, {0, 0, 400, 40000}},
    // 400 / 199 * 199 comes out just below 400 and is truncated to 399; the
    // spare pixel halves to nothing.
    {"smaller, truncated width", {0, 0, 400, 100}, 199, 50, {0, 0, 399, 100}},
    {"smaller, truncated width, moved", {-30, -10, 370, 90}, 199, 50, {-30, -10, 369, 90}},
    // Wider in proportion and too large: full width, from the top.
    {"wider", {0, 0, 400, 100}, 800, 100, {0, 0, 400, 50}},
    {"wider, moved", {-5, 7, 395, 107}, 800, 100, {-5, 7, 395, 57}},
    {"wider, fits the height", {0, 0, 400, 100}, 500, 50, {0, 0, 400, 40}},
    {"wider, truncated height", {0, 0, 400, 100}, 600, 100, {0, 0, 400, 66}},
    // Taller in proportion and too large: full height, centred across.
    {"taller", {0, 0, 400, 100}, 100, 200, {175, 0, 225, 100}},
    {"taller, moved", {10, 20, 410, 120}, 100, 200, {185, 20, 235, 120}},
    {"taller, fits the width", {0, 0, 400, 100}, 300, 150, {100, 0, 300, 100}},
    {"same proportions, larger", {0, 0, 400, 100}, 800, 200, {0, 0, 400, 100}},
    // The offset is half of 401 - 33.33 truncated (183), not half of the
    // truncated difference 401 - 33 (184).
    {"taller, offset from the exact width", {0, 0, 401, 100}, 100, 300, {183, 0, 216, 100}},
    // Empty rectangles give empty destinations.
    {"empty rectangle", {0, 0, 0, 0}, 10, 10, {0, 0, 0, 0}},
    {"no height", {5, 5, 405, 5}, 10, 10, {205, 5, 205, 5}},
    {"no width", {5, 5, 5, 105}, 10, 10, {5, 5, 5, 5}},
    {"no height, right before left", {5, 5, -5, 5}, 10, 10, {5, 5, -5, -5}},
    // Sides beyond 32 bits are cut at the largest value instead of wrapping.
    {"widest rectangle", {kMin, 0, kMax, 1}, 1, 1, {kMin, 0, kMax, kMax}},
};

TEST(LogoDestination, KeepsProportionsInEachCase) {
  for (const DestinationCase& c : kDestinationCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, LogoDestination(c.bounds, c.width, c.height));
  }
}

struct IntersectCase {
  const char* name;
  LogoRect a;
  LogoRect b;
  LogoRect expected;
};

const IntersectCase kIntersectCases[] = {
    {"inside", {0, 0, 400, 160}, {10, 10, 20, 20}, {10, 10, 20, 20}},
    {"overlapping", {0, 0, 400, 40000}, {-5, -5, 300, 100}, {0, 0, 300, 100}},
    {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 0}},
    {"apart", {0, 0, 10, 10}, {20, 30, 40, 50}, {20, 30, 20, 30}},
};

TEST(LogoDestination, IntersectionsAndTheirEmptiness) {
  for (const IntersectCase& c : kIntersectCases) {
    SCOPED_TRACE(c.name);
    const LogoRect common = IntersectRects(c.a, c.b);
    EXPECT_EQ(c.expected, common);
    EXPECT_EQ(IsEmptyRect(c.expected), IsEmptyRect(common));
  }
  EXPECT_FALSE(IsEmptyRect({0, 0, 1, 1}));
  EXPECT_TRUE(IsEmptyRect({0, 0, 1, 0}));
  EXPECT_TRUE(IsEmptyRect({0, 0, -1, 5}));
}

}  // namespace
