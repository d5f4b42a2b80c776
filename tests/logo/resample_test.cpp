/*
 * Tests ResampleLogo, which resizes a premultiplied B, G, R, A CLogoBitmap to a requested size and
 * writes one rectangular window of that result into a caller's buffer, using the caller's row
 * stride. Sources come from three helpers: a repeatable random premultiplied fill, one plain
 * colour, or pixels laid out by hand. Resized asks for the whole result as its window, so the
 * window tests can compare a part against the whole. The tests cover copying at the same size,
 * plain colours staying exact, colours never exceeding alpha, averaging when shrinking,
 * interpolating when enlarging, windows far into huge results, and rejected arguments.
 */
#include "logo/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Fills `image` with premultiplied pixels from a fixed pseudo-random series:
// any alpha, each colour at most its alpha.
void FillRandom(CLogoBitmap* image, uint32_t seed) {
  // A linear congruential series; the same seed always gives the same pixels, so a failing case
  // repeats.
  uint32_t state = seed;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    // Bits 16 to 23 of the state, so each value is in 0..255.
    return (state >> 16) & 0xFF;
  };
  uint8_t* pixel = image->Pixels();
  // The width is widened to size_t before multiplying, so the pixel count cannot wrap at 32 bits.
  for (size_t i = 0; i < size_t{image->Width()} * image->Height(); ++i, pixel += 4) {
    pixel[3] = static_cast<uint8_t>(next());
    // next() × alpha / 255 is at most alpha; for example alpha 0 forces every colour to 0. This is
    // the premultiplied rule that ColoursStayWithinAlphaAtEverySize checks the output against.
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(next() * pixel[3] / 255);
  }
}

void Fill(CLogoBitmap* image, const uint8_t bgra[4]) {
  for (size_t i = 0; i < size_t{image->Width()} * image->Height(); ++i) {
    std::copy(bgra, bgra + 4, image->Pixels() + i * 4);
  }
}

void SetPixel(CLogoBitmap* image, uint32_t x, uint32_t y, const uint8_t bgra[4]) {
  std::copy(bgra, bgra + 4, image->Row(y) + x * 4);
}

// An image of the given pixels, row by row.
void MakeImage(CLogoBitmap* image, uint32_t width, uint32_t height,
               std::initializer_list<const uint8_t*> pixels) {
  // An ASSERT here returns only from MakeImage, not from the calling test.
  ASSERT_EQ(kOk, image->Allocate(width, height));
  uint32_t i = 0;
  for (const uint8_t* pixel : pixels) {
    // The index runs row by row: with width 3, pixel 4 lands at x 1, y 1.
    SetPixel(image, i % width, i / width, pixel);
    ++i;
  }
}

void ExpectEveryPixel(const uint8_t bgra[4], const std::vector<uint8_t>& pixels) {
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // ASSERT stops at the first wrong pixel, so one failure gives one message, not one for every
    // pixel.
    ASSERT_EQ(std::vector<uint8_t>(bgra, bgra + 4),
              std::vector<uint8_t>(&pixels[i], &pixels[i] + 4))
        << "pixel " << i / 4;
  }
}

// The whole result of resizing `source`.
std::vector<uint8_t> Resized(const CLogoBitmap& source, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(size_t{width} * height * 4);
  // The window is the whole result and the stride is exactly one row, so `out` is packed with no
  // gaps.
  EXPECT_EQ(kOk, ResampleLogo(source, width, height,
                              {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)},
                              out.data(), size_t{width} * 4));
  return out;
}

// Blue of each pixel of a one-row result.
std::vector<int> BlueRow(const std::vector<uint8_t>& pixels) {
  std::vector<int> row;
  // Byte 0 of each B, G, R, A pixel is blue.
  for (size_t i = 0; i < pixels.size(); i += 4) row.push_back(pixels[i]);
  return row;
}

TEST(ResampleLogo, TheSameSizeCopies) {
  CLogoBitmap source;
  ASSERT_EQ(kOk, source.Allocate(7, 5));
  FillRandom(&source, 1);
  // At the same size the bytes must match exactly, with no rounding drift.
  EXPECT_EQ(std::vector<uint8_t>(source.Pixels(), source.Pixels() + 7 * 5 * 4),
            Resized(source, 7, 5));
}

struct SizeCase {
  uint32_t sourceWidth, sourceHeight, width, height;
};

// The cases shrink, enlarge, shrink one axis while enlarging the other (9×2 to 4×7), start from a
// single pixel, and use ratios that are not whole numbers (400 to 333).
const SizeCase kSizeCases[] = {
    {7, 5, 3, 2},  {13, 1, 1, 1},      {3, 2, 11, 9},      {9, 2, 4, 7},
    {1, 1, 40, 3}, {400, 60, 480, 72}, {400, 60, 333, 50}, {1000, 3, 7, 3},
};

TEST(ResampleLogo, APlainAreaKeepsItsExactColour) {
  const uint8_t colour[4] = {10, 20, 30, 200};
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(testing::Message()
                 << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x" << c.height);
    CLogoBitmap source;
    ASSERT_EQ(kOk, source.Allocate(c.sourceWidth, c.sourceHeight));
    Fill(&source, colour);
    ExpectEveryPixel(colour, Resized(source, c.width, c.height));
  }
}

TEST(ResampleLogo, ColoursStayWithinAlphaAtEverySize) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(testing::Message()
                 << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x" << c.height);
    CLogoBitmap source;
    ASSERT_EQ(kOk, source.Allocate(c.sourceWidth, c.sourceHeight));
    // The seed changes with the case, so each size sees different pixels.
    FillRandom(&source, c.width * 31 + c.height);
    const std::vector<uint8_t> out = Resized(source, c.width, c.height);
    for (size_t i = 0; i < out.size(); i += 4) {
      // Premultiplied colour may never exceed alpha, whatever the filter weights do.
      for (int k = 0; k < 3; ++k) ASSERT_LE(out[i + k], out[i + 3]) << "pixel " << i / 4;
    }
  }
}

TEST(ResampleLogo, ShrinkingAveragesTheCoveredArea) {
  // Black and white squares halve to grey.
  const uint8_t black[4] = {0, 0, 0, 255};
  const uint8_t white[4] = {255, 255, 255, 255};
  CLogoBitmap board;
  ASSERT_EQ(kOk, board.Allocate(8, 6));
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 8; ++x) SetPixel(&board, x, y, (x + y) % 2 ? white : black);
  }
  // Each 2×2 block holds two black and two white pixels, which average to 127.5; that is within 1
  // of 128.
  const std::vector<uint8_t> grey = Resized(board, 4, 3);
  for (size_t i = 0; i < grey.size(); i += 4) {
    EXPECT_NEAR(128, grey[i], 1) << "pixel " << i / 4;
    EXPECT_EQ(255, grey[i + 3]);
  }

  // Three pixels into two: each result covers one and a half of them,
  // 0 × 2/3 + 90 × 1/3 = 30 and 90 × 1/3 + 180 × 2/3 = 150.
  const uint8_t none[4] = {0, 0, 0, 255};
  const uint8_t some[4] = {90, 0, 0, 255};
  const uint8_t more[4] = {180, 0, 0, 255};
  CLogoBitmap three;
  MakeImage(&three, 3, 1, {none, some, more});
  const std::vector<int> two = BlueRow(Resized(three, 2, 1));
  ASSERT_EQ(2u, two.size());
  EXPECT_NEAR(30, two[0], 1);
  EXPECT_NEAR(150, two[1], 1);
}

TEST(ResampleLogo, EnlargingInterpolatesBetweenPixelCentres) {
  // Black and white, four times as wide: a ramp between the two centres
  // (result pixels 1.5 and 5.5), the edge pixels repeated beyond them.
  const uint8_t black[4] = {0, 0, 0, 255};
  const uint8_t white[4] = {255, 255, 255, 255};
  CLogoBitmap pair;
  MakeImage(&pair, 2, 1, {black, white});
  // Four times wider puts source centre 0 at result 1.5 and centre 1 at 5.5. Result pixel 2 lies
  // 0.5 of 4 along the ramp: 255 × 0.125 ≈ 32. Pixel 3 lies 1.5 of 4 along: 255 × 0.375 ≈ 96.
  EXPECT_EQ((std::vector<int>{0, 0, 32, 96, 159, 223, 255, 255}), BlueRow(Resized(pair, 8, 1)));
}

TEST(ResampleLogo, AWindowIsThatPartOfTheWhole) {
  const SizeCase cases[] = {{11, 7, 37, 23}, {37, 23, 11, 7}, {20, 3, 9, 40}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x" << c.height);
    CLogoBitmap source;
    ASSERT_EQ(kOk, source.Allocate(c.sourceWidth, c.sourceHeight));
    FillRandom(&source, 7);
    const std::vector<uint8_t> whole = Resized(source, c.width, c.height);
    // Fields are left, top, right, bottom. For 11×7 to 37×23 this is columns 2..34 and rows 1..21,
    // away from every edge.
    const LogoRect window = {2, 1, static_cast<int32_t>(c.width) - 3,
                             static_cast<int32_t>(c.height) - 2};
    const size_t stride = 64 * 4;  // wider than the window: rows keep to it
    std::vector<uint8_t> part(stride * c.height, 0xEE);
    ASSERT_EQ(kOk, ResampleLogo(source, c.width, c.height, window, part.data(), stride));
    for (int32_t y = window.top; y < window.bottom; ++y) {
      // Row y of the whole result, starting at the window's left column.
      const uint8_t* expected = &whole[(size_t(y) * c.width + window.left) * 4];
      const uint8_t* got = &part[size_t(y - window.top) * stride];
      const size_t bytes = size_t(window.right - window.left) * 4;
      ASSERT_EQ(std::vector<uint8_t>(expected, expected + bytes),
                std::vector<uint8_t>(got, got + bytes))
          << "row " << y;
      EXPECT_EQ(0xEE, got[bytes]) << "row " << y;
    }
  }
}

TEST(ResampleLogo, AFarStretchedImageCostsOnlyTheWindow) {
  // One red row over one blue row, 400 × 40000: the top of it is red, the
  // bottom blue, without the whole ever existing.
  const uint8_t red[4] = {0, 0, 255, 255};
  const uint8_t blue[4] = {255, 0, 0, 255};
  CLogoBitmap source;
  MakeImage(&source, 1, 2, {red, blue});
  // The band holds only 400 × 100 pixels, about 160 KB, while the whole result would be 64 MB.
  std::vector<uint8_t> band(400 * 100 * 4);
  // Each source row spans 20000 result rows, so row 0's centre is at 9999.5. The top 100 rows lie
  // before it and get the repeated edge, pure red. The second call reuses the same buffer for the
  // bottom 100 rows, which lie past row 1's centre at 29999.5.
  ASSERT_EQ(kOk, ResampleLogo(source, 400, 40000, {0, 0, 400, 100}, band.data(), 400 * 4));
  ExpectEveryPixel(red, band);
  ASSERT_EQ(kOk, ResampleLogo(source, 400, 40000, {0, 39900, 400, 40000}, band.data(), 400 * 4));
  ExpectEveryPixel(blue, band);
}

TEST(ResampleLogo, RefusesWindowsOutsideTheResult) {
  CLogoBitmap source;
  ASSERT_EQ(kOk, source.Allocate(4, 4));
  FillRandom(&source, 3);
  std::vector<uint8_t> out(16 * 16 * 4);
  struct Case {
    const char* name;
    LogoRect window;
    size_t stride;
  };
  // "empty" has left equal to right. "past the right" gives a stride that would fit, so only the
  // window is at fault. "rows too short" has a stride of 63, one byte less than 16 × 4.
  const Case cases[] = {
      {"empty", {3, 3, 3, 8}, 64},
      {"past the right", {0, 0, 17, 16}, 17 * 4},
      {"past the bottom", {0, 0, 16, 17}, 64},
      {"before the left", {-1, 0, 4, 4}, 64},
      {"before the top", {0, -1, 4, 4}, 64},
      {"rows too short", {0, 0, 16, 16}, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kErrInvalidArg, ResampleLogo(source, 16, 16, c.window, out.data(), c.stride));
  }
  // A null output buffer is refused even when the window and stride are valid.
  EXPECT_EQ(kErrInvalidArg, ResampleLogo(source, 16, 16, {0, 0, 4, 4}, nullptr, 64));
  CLogoBitmap empty;
  // A bitmap that was never allocated is refused as a source.
  EXPECT_EQ(kErrInvalidArg, ResampleLogo(empty, 16, 16, {0, 0, 4, 4}, out.data(), 64));
}

}  // namespace
