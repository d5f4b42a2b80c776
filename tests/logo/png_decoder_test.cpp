/*
 * Tests the PNG decoder and the file loader. Most cases build a file in memory with the png_writer
 * helpers, together with the straight RGBA it should show. The file is then decoded and compared
 * with what PremultipliedBgra derives from that RGBA. Other tests cover the rounding of
 * premultiplication, side chunks that must not change pixels, refused inputs, the pixel limit,
 * wide file names and a fixture logo. Each refused decode is also checked to leave the bitmap
 * empty.
 */
#include "logo/png_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/scoped_file.h"
#include "png_writer.h"
#include "scratch_dir.h"

namespace {

using namespace logo_test;

// Copies Stride() × Height() bytes. Equality with a tightly packed vector therefore also requires
// the stride to be exactly four bytes per pixel.
std::vector<uint8_t> PixelsOf(const CLogoBitmap& image) {
  return std::vector<uint8_t>(image.Pixels(), image.Pixels() + image.Stride() * image.Height());
}

// The largest sample of a bit depth.
uint32_t MaxSample(uint8_t bitDepth) { return (1u << bitDepth) - 1; }

// A sample for channel c of pixel (x, y) that spreads over the depth's range;
// 16-bit samples are multiples of 257, so that they have an exact 8-bit value.
uint16_t SampleAt(uint32_t x, uint32_t y, uint32_t c, uint8_t bitDepth) {
  // Example: pixel (1, 0), channel 0 gives spread 10. At depth 4 that is sample 10; at depth 1 it
  // is 0; at depth 16 it is 10 × 37 % 256 = 114, times 257 = 29298.
  const uint32_t spread = x * 7 + y * 13 + c * 29 + 3;
  if (bitDepth == 16) return static_cast<uint16_t>((spread * 37 % 256) * 257);
  return static_cast<uint16_t>(spread % (MaxSample(bitDepth) + 1));
}

uint8_t To8Bits(uint16_t sample, uint8_t bitDepth) {
  if (bitDepth == 16) return static_cast<uint8_t>(sample / 257);
  // Scales to 0..255 with truncation. At depth 2, sample 2 becomes 2 × 255 / 3 = 170. At depth 16
  // the division by 257 is exact, because SampleAt only makes multiples of 257.
  return static_cast<uint8_t>(sample * 255 / MaxSample(bitDepth));
}

// Palette entry i: a colour of its own, and for the first few a partial alpha
// when the case has a tRNS chunk.
const uint8_t kPaletteAlpha[] = {0, 77, 128, 254};

// One decode case. Its file comes from MakeCase and its expected pixels from PremultipliedBgra.
struct DecodeCase {
  const char* name;
  uint8_t colourType;
  uint8_t bitDepth;
  bool interlaced;
  uint32_t width;
  uint32_t height;
  bool transparency;     // a tRNS chunk
  size_t dataChunkSize;  // 0: one IDAT
};

const DecodeCase kDecodeCases[] = {
    {"grey 1", kPngGrey, 1, false, 13, 11, false, 0},
    {"grey 2", kPngGrey, 2, false, 13, 11, false, 0},
    {"grey 4", kPngGrey, 4, false, 13, 11, false, 0},
    {"grey 8", kPngGrey, 8, false, 13, 11, false, 0},
    {"grey 16", kPngGrey, 16, false, 13, 11, false, 0},
    {"grey 1 interlaced", kPngGrey, 1, true, 13, 11, false, 0},
    {"grey 16 interlaced", kPngGrey, 16, true, 13, 11, false, 0},
    {"grey 4 with a transparent grey", kPngGrey, 4, false, 13, 11, true, 0},
    {"grey with alpha 8", kPngGreyAlpha, 8, false, 13, 11, false, 0},
    {"grey with alpha 16", kPngGreyAlpha, 16, false, 13, 11, false, 0},
    {"rgb 8", kPngRgb, 8, false, 13, 11, false, 0},
    {"rgb 16", kPngRgb, 16, false, 13, 11, false, 0},
    {"rgb 8 with a transparent colour", kPngRgb, 8, false, 13, 11, true, 0},
    {"rgb 16 with a transparent colour", kPngRgb, 16, false, 13, 11, true, 0},
    {"rgba 8", kPngRgba, 8, false, 13, 11, false, 0},
    {"rgba 16", kPngRgba, 16, false, 13, 11, false, 0},
    {"rgba 8 interlaced", kPngRgba, 8, true, 13, 11, false, 0},
    {"rgba 16 interlaced", kPngRgba, 16, true, 13, 11, false, 0},
    {"rgba 8 in many data chunks", kPngRgba, 8, false, 13, 11, false, 7},
    {"rgba 8 interlaced, one pixel", kPngRgba, 8, true, 1, 1, false, 0},
    {"rgba 8 interlaced, one row", kPngRgba, 8, true, 9, 1, false, 0},
    {"palette 1", kPngPalette, 1, false, 13, 11, false, 0},
    {"palette 2", kPngPalette, 2, false, 13, 11, true, 0},
    {"palette 4", kPngPalette, 4, false, 13, 11, true, 0},
    {"palette 8", kPngPalette, 8, false, 13, 11, true, 0},
    {"palette 2 interlaced", kPngPalette, 2, true, 13, 11, true, 0},
};

// The file of a case and the straight RGBA it shows.
void MakeCase(const DecodeCase& c, PngPlan* plan, std::vector<uint8_t>* rgba) {
  plan->width = c.width;
  plan->height = c.height;
  plan->colourType = c.colourType;
  plan->bitDepth = c.bitDepth;
  plan->interlaced = c.interlaced;
  plan->dataChunkSize = c.dataChunkSize;
  const uint32_t channels = ChannelsOf(c.colourType);
  // A palette has 2^depth entries, so every index SampleAt can produce at that depth names an
  // entry. The casts below keep only the low byte, so colours of later entries wrap.
  const uint32_t entries = c.colourType == kPngPalette ? MaxSample(c.bitDepth) + 1 : 0;
  for (uint32_t i = 0; i < entries; ++i) {
    plan->palette.insert(plan->palette.end(),
                         {static_cast<uint8_t>(i * 40 + 5), static_cast<uint8_t>(250 - i * 30),
                          static_cast<uint8_t>(i * 17 + 100)});
  }
  // The transparent grey or colour is the one of pixel (1, 0).
  const uint16_t key[3] = {SampleAt(1, 0, 0, c.bitDepth), SampleAt(1, 0, 1, c.bitDepth),
                           SampleAt(1, 0, 2, c.bitDepth)};
  if (c.transparency) {
    if (c.colourType == kPngPalette) {
      // Alphas go to at most four entries and never to the last one, which stays opaque. For depth
      // 2 (four entries) that gives three alphas; for depth 8, four.
      plan->transparency.assign(std::begin(kPaletteAlpha),
                                std::begin(kPaletteAlpha) + std::min<uint32_t>(4, entries - 1));
    } else {
      // The tRNS value for grey or RGB is two big-endian bytes per channel, whatever the bit
      // depth.
      for (uint32_t k = 0; k < channels; ++k) {
        plan->transparency.push_back(static_cast<uint8_t>(key[k] >> 8));
        plan->transparency.push_back(static_cast<uint8_t>(key[k]));
      }
    }
  }

  for (uint32_t y = 0; y < c.height; ++y) {
    for (uint32_t x = 0; x < c.width; ++x) {
      // Zero-filled, so unused channels never disturb the comparison with the key below.
      uint16_t samples[4] = {};
      for (uint32_t k = 0; k < channels; ++k) samples[k] = SampleAt(x, y, k, c.bitDepth);
      plan->samples.insert(plan->samples.end(), samples, samples + channels);
      uint8_t pixel[4] = {0, 0, 0, 255};
      if (c.colourType == kPngPalette) {
        const uint32_t index = samples[0];
        // Indices without a tRNS alpha keep the opaque 255 set above.
        std::memcpy(pixel, &plan->palette[index * 3], 3);
        if (index < plan->transparency.size()) pixel[3] = plan->transparency[index];
      } else {
        const bool colour = c.colourType == kPngRgb || c.colourType == kPngRgba;
        // Grey reads samples[0] for all three colours.
        for (int k = 0; k < 3; ++k) pixel[k] = To8Bits(samples[colour ? k : 0], c.bitDepth);
        const bool alpha = c.colourType == kPngGreyAlpha || c.colourType == kPngRgba;
        if (alpha) pixel[3] = To8Bits(samples[channels - 1], c.bitDepth);
        // Only a pixel whose samples all equal the key becomes transparent. Pixel (1, 0) matches
        // by construction, and other pixels may match as well.
        if (c.transparency && std::equal(samples, samples + channels, key)) pixel[3] = 0;
      }
      rgba->insert(rgba->end(), pixel, pixel + 4);
    }
  }
}

TEST(PngDecoder, EveryColourTypeAndDepthBecomesPremultipliedBgra) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    PngPlan plan;
    std::vector<uint8_t> rgba;
    MakeCase(c, &plan, &rgba);
    const std::vector<uint8_t> file = EncodePng(plan);
    CLogoBitmap image;
    // ASSERT ends the whole loop at the first case that fails to decode, so later cases are not
    // reported.
    ASSERT_EQ(kOk, DecodePng(file.data(), file.size(), &image));
    EXPECT_EQ(c.width, image.Width());
    EXPECT_EQ(c.height, image.Height());
    EXPECT_EQ(PremultipliedBgra(rgba), PixelsOf(image));
  }
}

TEST(PngDecoder, ColoursAreMultipliedByAlphaAndRounded) {
  // One pixel first, by hand: 200 × 128 / 255 = 100.4, 100 × 128 / 255 = 50.2,
  // 50 × 128 / 255 = 25.1.
  PngPlan one;
  one.width = 1;
  one.height = 1;
  // Four samples for one pixel. The test relies on the plan's default colour type and depth being
  // 8-bit RGBA, as the four-byte result shows.
  one.samples = {200, 100, 50, 128};
  std::vector<uint8_t> file = EncodePng(one);
  CLogoBitmap image;
  ASSERT_EQ(kOk, DecodePng(file.data(), file.size(), &image));
  EXPECT_EQ((std::vector<uint8_t>{25, 50, 100, 128}), PixelsOf(image));

  // Then every colour value (across) with every alpha (down), in all three
  // colour channels.
  PngPlan all;
  all.width = 256;
  all.height = 256;
  // Rows are alpha values and columns are colour values. Green runs the opposite way, so each row
  // checks rounding from both ends.
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t value = 0; value < 256; ++value) {
      all.samples.insert(all.samples.end(),
                         {static_cast<uint16_t>(value), static_cast<uint16_t>(255 - value),
                          static_cast<uint16_t>(value), static_cast<uint16_t>(alpha)});
    }
  }
  file = EncodePng(all);
  ASSERT_EQ(kOk, DecodePng(file.data(), file.size(), &image));
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t value = 0; value < 256; ++value) {
      const uint8_t* pixel = image.Row(alpha) + value * 4;
      // Expected is rounded to nearest: value 255 at alpha 1 gives (255 + 127) / 255 = 1, and
      // value 1 at alpha 127 gives 254 / 255 = 0. Pixel[0] is blue, which carries the value, and
      // pixel[1] is green. ASSERT stops at the first mismatch rather than reporting thousands.
      ASSERT_EQ((value * alpha + 127) / 255, pixel[0]) << value << " at alpha " << alpha;
      ASSERT_EQ(((255 - value) * alpha + 127) / 255, pixel[1]) << value << " at alpha " << alpha;
      ASSERT_EQ(alpha, pixel[3]);
    }
  }
}

TEST(PngDecoder, ChunksBesideTheImageDataChangeNoPixel) {
  // A file gamma of 1.0 would brighten mid grey to about 188 if applied; a
  // broken colour profile and a text chunk would at most be warned about.
  PngPlan plain;
  plain.width = 3;
  plain.height = 2;
  plain.colourType = kPngGrey;
  plain.bitDepth = 16;
  // Each 16-bit sample repeats its high byte, so its 8-bit value is exactly that byte, as the
  // expected pixels show.
  plain.samples = {0x8080, 0x0000, 0xFFFF, 0x4040, 0x2020, 0x1010};
  PngPlan tagged = plain;
  tagged.chunksBeforeData = {std::string("gAMA\x00\x01\x86\xA0", 8),
                             std::string("iCCPbroken\0\0garbage", 19),
                             std::string("tEXtTitle\0Logo", 14)};
  const std::vector<uint8_t> plainFile = EncodePng(plain);
  const std::vector<uint8_t> taggedFile = EncodePng(tagged);
  CLogoBitmap image;
  ASSERT_EQ(kOk, DecodePng(plainFile.data(), plainFile.size(), &image));
  const std::vector<uint8_t> expected = {0x80, 0x80, 0x80, 255, 0,    0,    0,    255,
                                         255,  255,  255,  255, 0x40, 0x40, 0x40, 255,
                                         0x20, 0x20, 0x20, 255, 0x10, 0x10, 0x10, 255};
  EXPECT_EQ(expected, PixelsOf(image));
  // Decodes into the same bitmap, so the second result replaces the first.
  ASSERT_EQ(kOk, DecodePng(taggedFile.data(), taggedFile.size(), &image));
  EXPECT_EQ(expected, PixelsOf(image));
}

// A valid file of all-zero 1-bit grey pixels.
std::vector<uint8_t> BlankFile(uint32_t width, uint32_t height) {
  // Each row is one filter byte plus width bits rounded up to whole bytes. For width 8193 that is
  // 1 + 1025 = 1026.
  const size_t rowBytes = 1 + (size_t{width} + 7) / 8;
  return PngFromRawRows(PngHeader(width, height, 1, kPngGrey, false),
                        std::vector<uint8_t>(rowBytes * height, 0));
}

std::vector<uint8_t> SmallRgba() {
  PngPlan plan;
  plan.width = 4;
  plan.height = 3;
  // 4 × 3 pixels of 4 channels, all 200: opaque and uniform.
  plan.samples.assign(4 * 3 * 4, 200);
  return EncodePng(plan);
}

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, size_t at) {
  // XOR with a non-zero value always changes the byte.
  bytes[at] ^= 0x55;
  return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

struct RefusedCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

TEST(PngDecoder, RefusesWhatIsNotAReadablePng) {
  const std::vector<uint8_t> good = SmallRgba();
  const std::string text = "this is a text file, not an image\n";
  const size_t rowBytes = 1 + 4 * 4;
  // Offsets in the SmallRgba file: the signature takes bytes 0–7, and the IHDR data 16–28 with its
  // CRC at 29–32. IDAT data starts at 41, so byte 43 falls just past the two-byte zlib header.
  // Cutting 20 bytes from the end removes the 12-byte IEND and the last 8 bytes of IDAT. The
  // raw-row cases give 2 rows where 3 are declared, a palette type with no PLTE, a depth of 3, a
  // width of 0, and a width above 2^31 − 1.
  const RefusedCase cases[] = {
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"the signature alone", Cut(good, 8)},
      {"cut inside the header", Cut(good, 20)},
      {"cut inside the image data", Cut(good, good.size() - 20)},
      {"damaged header checksum", Damaged(good, 29)},
      {"damaged image data", Damaged(good, 43)},
      {"too little image data",
       PngFromRawRows(PngHeader(4, 3, 8, kPngRgba, false), std::vector<uint8_t>(rowBytes * 2))},
      {"palette image without a palette",
       PngFromRawRows(PngHeader(2, 2, 8, kPngPalette, false), std::vector<uint8_t>(3 * 2))},
      {"bit depth 3", PngFromRawRows(PngHeader(2, 2, 3, kPngGrey, false), std::vector<uint8_t>(4))},
      {"no width", PngFromRawRows(PngHeader(0, 2, 8, kPngGrey, false), std::vector<uint8_t>(2))},
      {"width beyond 31 bits",
       PngFromRawRows(PngHeader(0x80000000u, 1, 8, kPngGrey, false), std::vector<uint8_t>(64))},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLogoBitmap image;
    // The bitmap starts filled, so IsEmpty shows that a failed decode clears it.
    ASSERT_EQ(kOk, image.Allocate(1, 1));
    EXPECT_EQ(kErrBadData, DecodePng(c.bytes.data(), c.bytes.size(), &image));
    EXPECT_TRUE(image.IsEmpty());
  }
  CLogoBitmap image;
  // A zero length counts as bad data. A null buffer or a null output is an invalid argument
  // instead.
  EXPECT_EQ(kErrBadData, DecodePng(good.data(), 0, &image));
  EXPECT_EQ(kErrInvalidArg, DecodePng(nullptr, good.size(), &image));
  EXPECT_EQ(kErrInvalidArg, DecodePng(good.data(), good.size(), nullptr));
}

TEST(PngDecoder, RefusesImagesOfMoreThanTheMostPixels) {
  // 8193 × 8192 is one row more than 64 Mi pixels; its data is valid, as the
  // short image of the same width shows.
  CLogoBitmap image;
  // 8193 × 8 is far below the limit. It shows that rows of this width decode, so the tall file
  // fails only because of its pixel count.
  const std::vector<uint8_t> short_ = BlankFile(8193, 8);
  ASSERT_EQ(kOk, DecodePng(short_.data(), short_.size(), &image));
  EXPECT_EQ(8193u, image.Width());

  const std::vector<uint8_t> tall = BlankFile(8193, 8192);
  EXPECT_EQ(kErrBadData, DecodePng(tall.data(), tall.size(), &image));
  // Cleared even though it held the image decoded just before.
  EXPECT_TRUE(image.IsEmpty());
  // A million square: each side is within what the library takes alone.
  const std::vector<uint8_t> huge =
      PngFromRawRows(PngHeader(1000000, 1000000, 8, kPngRgba, false), std::vector<uint8_t>(64));
  EXPECT_EQ(kErrBadData, DecodePng(huge.data(), huge.size(), &image));
}

// Through the same wide-name opening the loader uses: std::filesystem cannot
// spell every name in every host locale.
void WriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  ScopedFile out(OpenFileWide(path.c_str(), "wb"));
  // A fatal ASSERT here returns only from this helper, and the test goes on.
  ASSERT_TRUE(out);
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), out.Get()));
}

TEST(PngDecoder, LoadsFilesByWideNames) {
  test_env::ScratchDir dir("logo_load");
  const std::wstring base = dir.Path().wstring() + L"/";
  // Non-ASCII characters and a space in the name exercise the wide-name path.
  const std::wstring logo = base + L"\u6807\u5fd7 Logo_Long.png";
  const std::vector<uint8_t> bytes = SmallRgba();
  WriteFile(logo, bytes);
  CLogoBitmap image;
  ASSERT_EQ(kOk, LoadPngFile(logo.c_str(), &image));
  CLogoBitmap direct;
  ASSERT_EQ(kOk, DecodePng(bytes.data(), bytes.size(), &direct));
  EXPECT_EQ(PixelsOf(direct), PixelsOf(image));

  const std::string words = "not an image";
  WriteFile(base + L"notes.png", std::vector<uint8_t>(words.begin(), words.end()));
  // An empty vector writes a zero-byte file. Loading it must give bad data, just as empty input to
  // DecodePng does.
  WriteFile(base + L"empty.png", {});
  EXPECT_EQ(kErrOpenFailed, LoadPngFile((base + L"missing.png").c_str(), &image));
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(kErrBadData, LoadPngFile((base + L"notes.png").c_str(), &image));
  EXPECT_EQ(kErrBadData, LoadPngFile((base + L"empty.png").c_str(), &image));
  // Windows does not open a directory as a file; elsewhere reading it fails.
  ASSERT_EQ(kOk, LoadPngFile(logo.c_str(), &image));
  // Only a failure is required, because the code differs between platforms. The valid load just
  // before shows that this failure clears a filled bitmap.
  EXPECT_NE(kOk, LoadPngFile(dir.Path().wstring().c_str(), &image));
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(kErrInvalidArg, LoadPngFile(nullptr, &image));
}

std::wstring DataFile(const char* name) {
#ifdef _WIN32
  const std::string path = std::string("Z:") + LOGO_TEST_DATA_DIR + "/" + name;
#else
  const std::string path = std::string(LOGO_TEST_DATA_DIR) + "/" + name;
#endif
  return std::wstring(path.begin(), path.end());  // the source tree's path is ASCII
}

TEST(PngDecoder, TheFixtureLogoIsWideAndPartlyTransparent) {
  CLogoBitmap logo;
  // The fixture comes from the source tree through DataFile.
  ASSERT_EQ(kOk, LoadPngFile(DataFile("logo.png").c_str(), &logo));
  EXPECT_EQ(400u, logo.Width());
  EXPECT_EQ(60u, logo.Height());
  size_t clear = 0, partial = 0, opaque = 0;
  for (uint32_t y = 0; y < logo.Height(); ++y) {
    for (uint32_t x = 0; x < logo.Width(); ++x) {
      const uint8_t alpha = logo.Row(y)[x * 4 + 3];
      (alpha == 0 ? clear : alpha == 255 ? opaque : partial) += 1;
    }
  }
  // Transparent around the shapes, anti-aliased at their edges.
  EXPECT_EQ(0, logo.Row(0)[3]);
  // More than half of the 24000 pixels are fully transparent, more than 400 are partial, and more
  // than 2000 are opaque.
  EXPECT_GT(clear, 400u * 60 / 2);
  EXPECT_GT(partial, 400u);
  EXPECT_GT(opaque, 2000u);
}

}  // namespace
