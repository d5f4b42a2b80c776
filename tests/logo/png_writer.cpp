/*
 * Builds PNG files for the tests. EncodePng packs a PngPlan's samples into filter-prefixed
 * scanlines, in Adam7 pass order when the plan is interlaced, and compresses them with zlib. It
 * then wraps them as signature, IHDR, the plan's side chunks, PLTE, tRNS, one or more IDATs and
 * IEND, each framed with its CRC by PngChunk. PngFromRawRows takes a header and raw rows as given,
 * so tests can build files the packer would never make. PremultipliedBgra gives the pixels a
 * decoder is expected to return for straight RGBA.
 */
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace logo_test {
namespace {

void PutBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// Samples of one row of pixels [x0, x0 + step, ...) packed as the file wants.
void PackRow(const PngPlan& plan, uint32_t y, uint32_t x0, uint32_t step,
             std::vector<uint8_t>* out) {
  const uint32_t channels = ChannelsOf(plan.colourType);
  uint32_t bits = 0;
  uint32_t filled = 0;
  // Each call starts at a byte boundary, because every scanline must. Samples are ORed in
  // unmasked, so they must already fit the bit depth.
  for (uint32_t x = x0; x < plan.width; x += step) {
    for (uint32_t c = 0; c < channels; ++c) {
      const uint16_t sample = plan.samples[(size_t{y} * plan.width + x) * channels + c];
      if (plan.bitDepth == 16) {
        out->push_back(static_cast<uint8_t>(sample >> 8));
        out->push_back(static_cast<uint8_t>(sample));
      } else if (plan.bitDepth == 8) {
        out->push_back(static_cast<uint8_t>(sample));
      } else {
        // Sub-byte samples fill from the high bit. At depth 2, samples 1, 2, 3 build 0b011011; the
        // last line shifts it left by 2 to 0b01101100.
        bits = (bits << plan.bitDepth) | sample;
        filled += plan.bitDepth;
        if (filled == 8) {
          out->push_back(static_cast<uint8_t>(bits));
          bits = 0;
          filled = 0;
        }
      }
    }
  }
  if (filled != 0) out->push_back(static_cast<uint8_t>(bits << (8 - filled)));
}

struct Pass {
  // First column and row of a pass, and the steps between its pixels.
  uint32_t x0, y0, dx, dy;
};

// Adam7, and the one pass of a plain image.
const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
const Pass kPlain[] = {{0, 0, 1, 1}};

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw) {
  // compressBound gives the largest possible output. compress2 then shrinks size to what it used,
  // at level 9. On failure the result is empty.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> compressed(size);
  if (compress2(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    return {};
  }
  compressed.resize(size);
  return compressed;
}

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes) {
  out->insert(out->end(), bytes.begin(), bytes.end());
}

const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

// Grey and palette images, and any other value, carry one channel per pixel.
uint32_t ChannelsOf(uint8_t colourType) {
  switch (colourType) {
    case kPngRgb: return 3;
    case kPngGreyAlpha: return 2;
    case kPngRgba: return 4;
    default: return 1;
  }
}

std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& contents) {
  std::vector<uint8_t> chunk;
  PutBigEndian32(&chunk, static_cast<uint32_t>(contents.size()));
  chunk.insert(chunk.end(), type, type + 4);
  Append(&chunk, contents);
  // The CRC covers the type and the contents but not the length, hence the offset of 4.
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  PutBigEndian32(&chunk, static_cast<uint32_t>(crc));
  return chunk;
}

std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height, uint8_t bitDepth,
                               uint8_t colourType, bool interlaced) {
  std::vector<uint8_t> header;
  PutBigEndian32(&header, width);
  PutBigEndian32(&header, height);
  header.push_back(bitDepth);
  header.push_back(colourType);
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(interlaced ? 1 : 0);
  return header;
}

std::vector<uint8_t> PngFromRawRows(const std::vector<uint8_t>& header,
                                    const std::vector<uint8_t>& rawRows) {
  std::vector<uint8_t> file(std::begin(kSignature), std::end(kSignature));
  Append(&file, PngChunk("IHDR", header));
  Append(&file, PngChunk("IDAT", Compress(rawRows)));
  Append(&file, PngChunk("IEND", {}));
  return file;
}

std::vector<uint8_t> EncodePng(const PngPlan& plan) {
  std::vector<uint8_t> raw;
  const Pass* passes = plan.interlaced ? kAdam7 : kPlain;
  const size_t passCount = plan.interlaced ? 7 : 1;
  for (size_t p = 0; p < passCount; ++p) {
    const Pass& pass = passes[p];
    // A pass without pixels has no rows at all, not even filter bytes.
    if (pass.x0 >= plan.width || pass.y0 >= plan.height) continue;
    for (uint32_t y = pass.y0; y < plan.height; y += pass.dy) {
      raw.push_back(0);  // no filter
      PackRow(plan, y, pass.x0, pass.dx, &raw);
    }
  }

  std::vector<uint8_t> file(std::begin(kSignature), std::end(kSignature));
  Append(&file, PngChunk("IHDR", PngHeader(plan.width, plan.height, plan.bitDepth, plan.colourType,
                                           plan.interlaced)));
  for (const std::string& chunk : plan.chunksBeforeData) {
    Append(&file, PngChunk(chunk.substr(0, 4).c_str(),
                           std::vector<uint8_t>(chunk.begin() + 4, chunk.end())));
  }
  if (!plan.palette.empty()) Append(&file, PngChunk("PLTE", plan.palette));
  if (!plan.transparency.empty()) Append(&file, PngChunk("tRNS", plan.transparency));
  const std::vector<uint8_t> data = Compress(raw);
  // A dataChunkSize of 0 puts all data in one IDAT. A size of 7 splits it into 7-byte pieces with
  // a shorter last one. Empty compressed data makes no IDAT at all.
  const size_t piece = plan.dataChunkSize ? plan.dataChunkSize : data.size();
  for (size_t at = 0; at < data.size(); at += piece) {
    const size_t length = std::min(piece, data.size() - at);
    Append(&file,
           PngChunk("IDAT", std::vector<uint8_t>(data.begin() + at, data.begin() + at + length)));
  }
  Append(&file, PngChunk("IEND", {}));
  return file;
}

std::vector<uint8_t> PremultipliedBgra(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> bgra(rgba.size());
  // Trailing bytes that do not make a whole pixel are left zero.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint32_t alpha = rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      bgra[i + 2 - c] = static_cast<uint8_t>((rgba[i + c] * alpha + 127) / 255);
    bgra[i + 3] = static_cast<uint8_t>(alpha);
  }
  return bgra;
}

}  // namespace logo_test
