/*
 * Captures the screen pixels inside a rectangle through a top-down 32-bit DIB section, then either
 * counts their colours or writes them as a PNG file. SaveWindowPicture turns the BGRA capture into
 * unfiltered RGB rows, wraps them in StoredZlib's uncompressed zlib stream, and writes the IHDR,
 * IDAT and IEND chunks through PutChunk, which frames each with its big-endian length and a CRC-32
 * taken over its type and data.
 */
#include "screenshot.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "base/win/scoped_handle.h"

namespace ui_test {

namespace {

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // Bitwise CRC-32 with no table: the mask is all ones when the low bit is set, so the
    // polynomial is applied only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out->insert(out->end(), typed.begin(), typed.end());
  PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored blocks: pictures of a dialog are small, and no
// compressor is needed to read them.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t offset = 0;
  do {
    // A stored block holds at most 65535 bytes, so a raw image of 70000 bytes becomes one block of
    // 65535 and a last one of 4465.
    const size_t length = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
    const bool last = offset + length == raw.size();
    // Stored-block header byte: 1 marks the final block, 0 any other; empty input still yields a
    // single empty final block, because the loop body always runs once.
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
    offset += length;
  } while (offset < raw.size());
  // Adler-32 of the uncompressed bytes, which ends the zlib stream in big-endian order.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(&out, (b << 16) | a);
  return out;
}

}  // namespace

// What the screen shows in `rect`, as rows of BGRA pixels, top row first.
bool CaptureScreen(const RECT& rect, std::vector<uint8_t>* bgra) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  ScopedWindowDC screen(nullptr);
  ScopedMemoryDC memory(::CreateCompatibleDC(screen.Get()));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  ScopedBitmap bitmap(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap) return false;
  {
    ScopedSelectObject select(memory.Get(), bitmap.Get());
    if (!::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY))
      return false;
  }
  const uint8_t* first = static_cast<const uint8_t*>(bits);
  // At 32 bits per pixel rows need no padding, so a 3 by 2 rectangle copies exactly 24 bytes.
  bgra->assign(first, first + static_cast<size_t>(width) * height * 4);
  return true;
}

size_t DistinctColours(HWND dialog, int controlId) {
  RECT rect = {};
  if (!::GetWindowRect(::GetDlgItem(dialog, controlId), &rect)) return 0;
  std::vector<uint8_t> bgra;
  if (!CaptureScreen(rect, &bgra)) return 0;
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
    // Packs blue, green and red and leaves out the fourth byte, so pixels that differ only there
    // count as one colour.
    colours.insert(bgra[i] | (bgra[i + 1] << 8) | (bgra[i + 2] << 16));
  }
  return colours.size();
}

bool SaveWindowPicture(HWND window, const std::wstring& pngPath) {
  RECT rect = {};
  if (!::GetWindowRect(window, &rect)) return false;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<uint8_t> captured;
  if (!CaptureScreen(rect, &captured)) return false;
  std::vector<uint8_t> raw;
  // Each row takes one filter byte plus three bytes per pixel: a row 2 pixels wide needs 7 bytes.
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  const uint8_t* pixels = captured.data();
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const uint8_t* bgra = pixels + (static_cast<size_t>(y) * width + x) * 4;
      raw.push_back(bgra[2]);
      raw.push_back(bgra[1]);
      raw.push_back(bgra[0]);
    }
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(&header, static_cast<uint32_t>(width));
  PutBigEndian(&header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 2 (RGB), then default compression, filter and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", StoredZlib(raw));
  PutChunk(&png, "IEND", {});
  std::FILE* file = _wfopen(pngPath.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose runs first, so the file is closed even when the write fell short; success needs both.
  return std::fclose(file) == 0 && written;
}

}  // namespace ui_test
