/*
 * Tests the Windows DrawLogo, which reads a PNG file by path and draws it into a device context
 * within a destination rectangle, returning whether it drew. Each test encodes an image with
 * png_writer, writes it into a scratch directory, and draws onto a CCanvas: a memory DC over a
 * top-down 32-bit DIB whose bytes can be read back. Placement is checked pixel by pixel against
 * expected rectangles, blending against straight-alpha arithmetic, and failures against an
 * untouched canvas. Clipped and very large drawings are compared with the portable DecodePng plus
 * ResampleLogo output. A final test repeats blending on a real window's DC.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/scoped_file.h"
#include "base/win/scoped_handle.h"
#include "logo/png_decoder.h"
#include "logo/resample.h"
#include "logo/win/logo_win.h"
#include "png_writer.h"
#include "scratch_dir.h"

namespace {

using namespace logo_test;

struct Bgr {
  uint8_t b, g, r;
};

// A memory DC that shows a 32-bit top-down DIB section, at first all one
// opaque colour, with its pixels open to the test.
class CCanvas {
 public:
  // If any creation step fails, bits_ stays null, the fill loop does nothing, and IsReady reports
  // false.
  CCanvas(int width, int height, Bgr background) : width_(width), height_(height) {
    dc_.Reset(::CreateCompatibleDC(nullptr));
    bitmap_ = CreateTopDownDib(dc_.Get(), width, height, &bits_);
    // The bitmap is selected only when both it and the DC exist.
    if (dc_ && bitmap_) selected_.reset(new ScopedSelectObject(dc_.Get(), bitmap_.Get()));
    for (int i = 0; bits_ && i < width * height; ++i) {
      // Alpha 255 makes the background opaque, so blends are computed against a fully shown
      // colour.
      const uint8_t pixel[4] = {background.b, background.g, background.r, 255};
      std::copy(pixel, pixel + 4, bits_ + i * 4);
    }
  }

  bool IsReady() const { return dc_ && bitmap_ && bits_; }
  HDC Dc() const { return dc_.Get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint8_t* Pixel(int x, int y) const {
    ::GdiFlush();
    // Top-down with 4 bytes a pixel, so row y starts at y × width × 4.
    return bits_ + (static_cast<size_t>(y) * width_ + x) * 4;
  }

 private:
  int width_;
  int height_;
  // Members are destroyed in reverse order of declaration: the selection is undone first, then the
  // bitmap is deleted, then the DC.
  ScopedMemoryDC dc_;
  ScopedBitmap bitmap_;
  std::unique_ptr<ScopedSelectObject> selected_;  // deselected before the bitmap goes
  uint8_t* bits_ = nullptr;
};

bool Inside(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

std::string Describe(const uint8_t* pixel) {
  char text[40];
  std::snprintf(text, sizeof text, "B %u G %u R %u", pixel[0], pixel[1], pixel[2]);
  return text;
}

// Straight RGBA pixels of one colour.
PngPlan Plain(uint32_t width, uint32_t height, const uint16_t rgba[4]) {
  // Defaults give 8-bit straight RGBA, so each pixel takes four samples.
  PngPlan plan;
  plan.width = width;
  plan.height = height;
  for (uint32_t i = 0; i < width * height; ++i)
    plan.samples.insert(plan.samples.end(), rgba, rgba + 4);
  return plan;
}

// An opaque image whose every pixel differs from its neighbours.
PngPlan Gradient(uint32_t width, uint32_t height) {
  PngPlan plan;
  plan.width = width;
  plan.height = height;
  plan.colourType = kPngRgb;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Red rises with x and green with y, both in 0..254, and blue mixes the two. As a result,
      // adjacent pixels never share all three values.
      plan.samples.insert(plan.samples.end(), {static_cast<uint16_t>(x * 255 / width),
                                               static_cast<uint16_t>(y * 255 / height),
                                               static_cast<uint16_t>((x * 37 + y * 11) % 256)});
    }
  }
  return plan;
}

class DrawLogoTest : public testing::Test {
 protected:
  // Writing the same name again replaces the file. Failures are EXPECTs, so the path is still
  // returned and the caller's DrawLogo sees whatever did land.
  std::wstring Write(const wchar_t* name, const std::vector<uint8_t>& bytes) {
    const std::wstring path = dir_.Path().wstring() + L"\\" + name;
    ScopedFile out(OpenFileWide(path.c_str(), "wb"));
    EXPECT_TRUE(out);
    // An empty vector still leaves a created, zero-length file.
    if (out && !bytes.empty()) {
      EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), out.Get()));
    }
    return path;
  }

  test_env::ScratchDir dir_{"draw_logo"};
};

struct PlacementCase {
  const char* name;
  uint32_t width, height;
  RECT rect;
  RECT expected;  // before clipping to the canvas
};

TEST_F(DrawLogoTest, AnOpaqueLogoCoversExactlyItsDestination) {
  const PlacementCase cases[] = {
      {"same size", 100, 40, {20, 10, 120, 50}, {20, 10, 120, 50}},
      {"smaller, widened", 200, 80, {0, 0, 400, 100}, {0, 0, 400, 160}},
      {"smaller, widened, moved", 200, 80, {30, 20, 430, 120}, {30, 20, 430, 180}},
      {"wider", 800, 100, {40, 30, 440, 130}, {40, 30, 440, 80}},
      {"taller", 100, 200, {40, 30, 440, 130}, {215, 30, 265, 130}},
      {"taller, from the origin", 100, 200, {0, 0, 400, 100}, {175, 0, 225, 100}},
      // 400 × 40000: only what the canvas shows is drawn.
      {"narrow, stretched far below", 1, 100, {0, 0, 400, 100}, {0, 0, 400, 40000}},
  };
  const Bgr background = {10, 20, 30};
  const uint16_t colour[4] = {200, 100, 50, 255};
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    CCanvas canvas(480, 260, background);
    ASSERT_TRUE(canvas.IsReady());
    const std::wstring path = Write(L"opaque.png", EncodePng(Plain(c.width, c.height, colour)));
    // Every canvas pixel is then checked, so drawing outside the expected area fails as surely as
    // missing pixels do.
    ASSERT_TRUE(DrawLogo(canvas.Dc(), c.rect, path.c_str()));
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        const uint8_t* pixel = canvas.Pixel(x, y);
        const bool painted = Inside(c.expected, x, y);
        // PNG red 200, green 100, blue 50 appear in the DIB as B 50, G 100, R 200.
        const Bgr want = painted ? Bgr{50, 100, 200} : background;
        ASSERT_TRUE(pixel[0] == want.b && pixel[1] == want.g && pixel[2] == want.r)
            << "at " << x << ", " << y << ": " << Describe(pixel)
            << (painted ? " where the logo goes" : " where the background stays");
      }
    }
  }
}

TEST_F(DrawLogoTest, TransparencyBlendsOverWhatIsShown) {
  // Three stripes in the logo's own size: opaque, half transparent, clear.
  PngPlan plan;
  plan.width = 30;
  plan.height = 10;
  const uint16_t stripes[3][4] = {{250, 10, 20, 255}, {40, 200, 240, 128}, {90, 90, 90, 0}};
  for (uint32_t y = 0; y < plan.height; ++y) {
    for (uint32_t x = 0; x < plan.width; ++x) {
      // x / 10 picks the stripe: columns 0..9 opaque, 10..19 half, 20..29 clear.
      plan.samples.insert(plan.samples.end(), stripes[x / 10], stripes[x / 10] + 4);
    }
  }
  const std::wstring path = Write(L"stripes.png", EncodePng(plan));
  const Bgr background = {0, 100, 200};
  CCanvas canvas(50, 30, background);
  ASSERT_TRUE(canvas.IsReady());
  // The rect is exactly the logo's size, 30×10, so no resizing mixes stripes except where their
  // edges meet the filter.
  const RECT rect = {10, 10, 40, 20};
  ASSERT_TRUE(DrawLogo(canvas.Dc(), rect, path.c_str()));

  const uint8_t under[3] = {background.b, background.g, background.r};
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
      const uint8_t* pixel = canvas.Pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        int expected = under[c];
        if (Inside(rect, x, y)) {
          const uint16_t* logo = stripes[(x - rect.left) / 10];
          const int alpha = logo[3];
          // Canvas channel c is B, G, R while logo samples are R, G, B, A, hence index 2 − c. The
          // sum blends straight alpha over the background and +127 rounds. The clear stripe, with
          // alpha 0, leaves the background unchanged.
          expected = (logo[2 - c] * alpha + under[c] * (255 - alpha) + 127) / 255;
        }
        // A tolerance of 2 allows for rounding in premultiplying and blending.
        ASSERT_NEAR(expected, pixel[c], 2) << "channel " << c << " of " << Describe(pixel);
      }
    }
  }
  // The half-transparent stripe by hand: blue 240 × 128/255 + 0 × 127/255 =
  // 120, green 200 × 128/255 + 100 × 127/255 = 150, red 40 × 128/255 +
  // 200 × 127/255 = 120.
  const uint8_t* half = canvas.Pixel(25, 15);
  EXPECT_NEAR(120, half[0], 2);
  EXPECT_NEAR(150, half[1], 2);
  EXPECT_NEAR(120, half[2], 2);
}

TEST_F(DrawLogoTest, WhatCannotBeDecodedDrawsNothing) {
  const std::string text = "a text file named like a logo\r\n";
  const std::vector<uint8_t> good = EncodePng(Gradient(20, 10));
  struct Case {
    const char* name;
    std::wstring path;
  };
  const Case cases[] = {
      {"missing", dir_.Path().wstring() + L"\\missing.png"},
      {"text", Write(L"text.png", std::vector<uint8_t>(text.begin(), text.end()))},
      {"empty", Write(L"empty.png", {})},
      {"cut short", Write(L"cut.png", std::vector<uint8_t>(good.begin(), good.end() - 30))},
      {"a directory", dir_.Path().wstring()},
  };
  const Bgr background = {1, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCanvas canvas(40, 30, background);
    ASSERT_TRUE(canvas.IsReady());
    EXPECT_FALSE(DrawLogo(canvas.Dc(), RECT{0, 0, 40, 30}, c.path.c_str()));
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        const uint8_t* pixel = canvas.Pixel(x, y);
        // Nothing may be drawn on failure, not even a partial image.
        ASSERT_TRUE(pixel[0] == 1 && pixel[1] == 2 && pixel[2] == 3)
            << "at " << x << ", " << y << ": " << Describe(pixel);
      }
    }
  }
  CCanvas canvas(4, 4, background);
  const std::wstring path = Write(L"good.png", good);
  // A null DC or a null path must also make DrawLogo return false.
  EXPECT_FALSE(DrawLogo(nullptr, RECT{0, 0, 4, 4}, path.c_str()));
  EXPECT_FALSE(DrawLogo(canvas.Dc(), RECT{0, 0, 4, 4}, nullptr));
}

// The resized logo as the portable resampler makes it, for comparison.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& file, uint32_t width, uint32_t height,
                               const LogoRect& window) {
  // DecodePng and ResampleLogo are given the same file bytes that DrawLogo reads from disk.
  CLogoBitmap image;
  EXPECT_EQ(kOk, DecodePng(file.data(), file.size(), &image));
  // A packed stride, so pixel (x, y) of the window sits at (y × width + x) × 4.
  const size_t stride = static_cast<size_t>(window.right - window.left) * 4;
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(window.bottom - window.top));
  EXPECT_EQ(kOk, ResampleLogo(image, width, height, window, pixels.data(), stride));
  return pixels;
}

TEST_F(DrawLogoTest, ClippedAndBandedDrawingsShowTheSamePixels) {
  // 23 × 37 widened to 1100 × 1769 (1100 / 23 = 47.83, times 37), from 50
  // left of and 20 above the canvas: the canvas shows 1050 × 1000 of it, more
  // than one band of a million pixels.
  const std::vector<uint8_t> file = EncodePng(Gradient(23, 37));
  const std::wstring path = Write(L"gradient.png", file);
  // 1100 wide from x −50: the scale is 1100 / 23, so the height is 37 × 1100 / 23 ≈ 1769, running
  // past the rect's bottom of 980.
  const RECT rect = {-50, -20, 1050, 980};
  const int shownWidth = 1050;
  // Canvas pixel (x, y) shows logo pixel (x + 50, y + 20). The canvas shows logo columns 50..1100
  // and rows 20..1020.
  const std::vector<uint8_t> shown = Reference(file, 1100, 1769, {50, 20, 1100, 1020});
  const RECT everything = {0, 0, 1100, 1000};
  const RECT box = {333, 517, 871, 901};  // away from every edge of the logo
  const RECT* clips[] = {&everything, &box};
  for (const RECT* clip : clips) {
    SCOPED_TRACE(clip == &box ? "clipped to a box" : "unclipped");
    // A black background, so undrawn pixels are recognisable.
    CCanvas canvas(1100, 1000, {0, 0, 0});
    ASSERT_TRUE(canvas.IsReady());
    // IntersectClipRect returns ERROR on failure. Drawing must then keep to the clip, checked
    // below.
    ASSERT_NE(ERROR,
              ::IntersectClipRect(canvas.Dc(), clip->left, clip->top, clip->right, clip->bottom));
    ASSERT_TRUE(DrawLogo(canvas.Dc(), rect, path.c_str()));
    const uint8_t black[4] = {};
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        // The logo ends at canvas x 1050, since 1100 − 50 = 1050, so columns from there on stay
        // black.
        const bool drawn = x < shownWidth && Inside(*clip, x, y);
        const uint8_t* want = drawn ? &shown[(static_cast<size_t>(y) * shownWidth + x) * 4] : black;
        const uint8_t* pixel = canvas.Pixel(x, y);
        ASSERT_TRUE(pixel[0] == want[0] && pixel[1] == want[1] && pixel[2] == want[2])
            << "at " << x << ", " << y << ": " << Describe(pixel) << " instead of "
            << Describe(want);
      }
    }
  }
}

// A window of our own class that paints nothing itself, so that what the
// test draws stays until it is read back.
struct WindowTraits {
  using Type = HWND;
  // Lets ScopedResource own an HWND and destroy it when it goes.
  static Type Invalid() { return nullptr; }
  static void Close(Type window) { ::DestroyWindow(window); }
};
using ScopedWindow = ScopedResource<WindowTraits>;

LRESULT CALLBACK QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning nonzero reports the background as erased, so default handling does not paint over
  // what the test drew.
  if (message == WM_ERASEBKGND) return 1;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DrawLogoTest, OnAWindowTheLogoBlendsOverWhatTheWindowShows) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = QuietWindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"DrawLogoTestWindow";
  ASSERT_NE(0, ::RegisterClassW(&windowClass));
  // A visible topmost popup at the screen's corner, so its pixels are on screen for BitBlt to read
  // back.
  ScopedWindow window(::CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"logo",
                                        WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr, nullptr,
                                        windowClass.hInstance, nullptr));
  ASSERT_TRUE(window);
  ::UpdateWindow(window.Get());

  // 8-bit RGBA with alpha 128, about half.
  const uint16_t halfBlue[4] = {40, 200, 240, 128};
  const std::wstring path = Write(L"half.png", EncodePng(Plain(40, 20, halfBlue)));
  const RECT rect = {10, 10, 50, 30};
  CCanvas shown(80, 40, {0, 0, 0});
  ASSERT_TRUE(shown.IsReady());
  {
    // The window DC lives only for this block and is released before the checks.
    ScopedWindowDC dc(window.Get());
    ASSERT_TRUE(dc);
    // RGB(200, 100, 0) reads back as B 0, G 100, R 200, which is `brush` below.
    ScopedBrush brush(::CreateSolidBrush(RGB(200, 100, 0)));
    RECT all = {0, 0, 80, 40};
    ASSERT_NE(0, ::FillRect(dc.Get(), &all, brush.Get()));
    ASSERT_TRUE(DrawLogo(dc.Get(), rect, path.c_str()));
    // Copies what the window shows into a canvas whose bits the test can read.
    ASSERT_TRUE(::BitBlt(shown.Dc(), 0, 0, 80, 40, dc.Get(), 0, 0, SRCCOPY));
  }
  // Blue 240 × 128/255 = 120, green 200 × 128/255 + 100 × 127/255 = 150,
  // red 40 × 128/255 + 200 × 127/255 = 120; the rest as the brush left it.
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) {
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
      const uint8_t* pixel = shown.Pixel(x, y);
      const uint8_t blended[3] = {120, 150, 120};
      const uint8_t brush[3] = {0, 100, 200};
      const uint8_t* want = Inside(rect, x, y) ? blended : brush;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(want[c], pixel[c], 2) << Describe(pixel);
    }
  }
  // The window is destroyed before its class is unregistered, because a class in use by a window
  // cannot be unregistered.
  window.Reset();
  ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
