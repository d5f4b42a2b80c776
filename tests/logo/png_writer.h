// Writes PNG files of every colour type, bit depth and interlace method, so
// that a test states the pixels it decodes right beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace logo_test {

enum PngColourType : uint8_t {
  kPngGrey = 0,
  kPngRgb = 2,
  kPngPalette = 3,
  kPngGreyAlpha = 4,
  kPngRgba = 6,
};

struct PngPlan {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colourType = kPngRgba;
  uint8_t bitDepth = 8;
  bool interlaced = false;
  // Row by row, each pixel's samples in the file's order and range (palette
  // indices for palette images).
  std::vector<uint16_t> samples;
  std::vector<uint8_t> palette;       // PLTE: R, G, B per entry
  std::vector<uint8_t> transparency;  // tRNS, as stored
  // Extra chunks written before the image data: type followed by contents.
  std::vector<std::string> chunksBeforeData;
  // Image data is split into chunks of at most this many bytes (0: one).
  size_t dataChunkSize = 0;
};

// Samples per pixel of a colour type.
uint32_t ChannelsOf(uint8_t colourType);

std::vector<uint8_t> EncodePng(const PngPlan& plan);

// One chunk: length, type, contents and CRC.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& contents);

// The IHDR contents.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height, uint8_t bitDepth,
                               uint8_t colourType, bool interlaced);

// The signature, an IHDR chunk, one IDAT chunk compressing `rawRows` (filter
// bytes included, as the caller laid them out) and IEND.
std::vector<uint8_t> PngFromRawRows(const std::vector<uint8_t>& header,
                                    const std::vector<uint8_t>& rawRows);

// Straight RGBA (0..255) as premultiplied B, G, R, A.
std::vector<uint8_t> PremultipliedBgra(const std::vector<uint8_t>& rgba);

}  // namespace logo_test
