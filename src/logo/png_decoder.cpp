#include "logo/png_decoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/file_system.h"
#include "base/scoped_file.h"

// libpng reports errors by longjmp back to the last setjmp. The jump must
// never pass a frame that owns something, or that something would leak or
// be left half-built: every setjmp below sits in a plain function that owns
// nothing and only calls libpng, and libpng's own objects and our pixels are
// owned by the frames above them, which the jump never leaves.
//
// (libpng's simplified reading interface would hide the jumps, but the
// Debian builds at hand give wrong pixels for interlaced 16-bit images
// through it: a row of a later pass is merged over the wrong row.)

namespace {

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  MemorySource* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "unexpected end of file");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

// Quiet: the dialog has nowhere to show a message, and a file that fails is
// simply not drawn.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// What the header says, and how many passes the rows come in.
struct PngLayout {
  png_uint_32 width;
  png_uint_32 height;
  int passes;
};

// Reads up to the image data and asks for 8-bit B, G, R, A rows whatever
// the file holds. 0 when the file is broken or the image too large; the
// latter is known before the library allocates its row buffers.
int ReadHeader(png_structp png, png_infop info, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return 0;
  png_read_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  if (uint64_t{layout->width} * layout->height > kMaxLogoPixels) return 0;
  const png_byte colourType = png_get_color_type(png, info);
  // Palette to colour, grey below 8 bits to 8, a tRNS chunk to alpha.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  layout->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(layout->width) * 4 ? 1 : 0;
}

// Reads every row of every pass into `pixels`, then the rest of the file.
// 0 when the file is broken.
int ReadRows(png_structp png, png_infop info, const PngLayout* layout, png_bytep pixels,
             size_t stride) {
  if (setjmp(png_jmpbuf(png))) return 0;
  for (int pass = 0; pass < layout->passes; ++pass) {
    for (png_uint_32 y = 0; y < layout->height; ++y)
      png_read_row(png, pixels + y * stride, nullptr);
  }
  png_read_end(png, info);
  return 1;
}

class CPngReader {
 public:
  CPngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~CPngReader() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  CPngReader(const CPngReader&) = delete;
  CPngReader& operator=(const CPngReader&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// AlphaBlend and our resampler both want colours already multiplied by
// alpha; PNG stores them straight.
void Premultiply(CLogoBitmap* image) {
  uint8_t* pixel = image->Pixels();
  const size_t count = static_cast<size_t>(image->Width()) * image->Height();
  for (size_t i = 0; i < count; ++i, pixel += 4) {
    const uint32_t alpha = pixel[3];
    if (alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // c * alpha / 255, rounded, without a division.
      const uint32_t product = pixel[c] * alpha + 128;
      pixel[c] = static_cast<uint8_t>((product + (product >> 8)) >> 8);
    }
  }
}

}  // namespace

ResultCode DecodePng(const uint8_t* data, size_t size, CLogoBitmap* image) {
  if (!image) return kErrInvalidArg;
  image->Clear();
  if (!data) return kErrInvalidArg;
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return kErrBadData;

  CPngReader reader;
  if (!reader.Png() || !reader.Info()) return kErrNoMemory;
  MemorySource source = {data, size, 0};
  png_set_read_fn(reader.Png(), &source, ReadFromMemory);
  // Only the chunks that shape the pixels are read: ancillary chunks (text,
  // colour profiles, gamma...) are skipped unparsed. GDI shows the stored
  // values as they are, and so do we.
  png_set_keep_unknown_chunks(reader.Png(), PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  PngLayout layout = {};
  if (!ReadHeader(reader.Png(), reader.Info(), &layout)) return kErrBadData;
  const ResultCode allocated = image->Allocate(layout.width, layout.height);
  if (allocated != kOk) return allocated;
  if (!ReadRows(reader.Png(), reader.Info(), &layout, image->Pixels(), image->Stride())) {
    image->Clear();
    return kErrBadData;
  }
  Premultiply(image);
  return kOk;
}

ResultCode LoadPngFile(const wchar_t* path, CLogoBitmap* image) {
  if (!image) return kErrInvalidArg;
  image->Clear();
  if (!path) return kErrInvalidArg;
  ScopedFile file(OpenFileWide(path, "rb"));
  if (!file) return kErrOpenFailed;
  if (std::fseek(file.Get(), 0, SEEK_END) != 0) return kErrOpenFailed;
  // A file past 2 GB answers -1 where long is 32 bits.
  const long length = std::ftell(file.Get());
  if (length < 0 || static_cast<uint64_t>(length) > kMaxPngFileBytes) return kErrBadData;
  if (std::fseek(file.Get(), 0, SEEK_SET) != 0) return kErrOpenFailed;
  if (length == 0) return kErrBadData;

  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
  if (!bytes) return kErrNoMemory;
  if (std::fread(bytes.get(), 1, static_cast<size_t>(length), file.Get()) !=
      static_cast<size_t>(length)) {
    return kErrReadShort;
  }
  return DecodePng(bytes.get(), static_cast<size_t>(length), image);
}
