#include "logo/resample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Weights are fixed point with this many fraction bits: the sums below then
// stay within 32 bits for 8-bit samples (255 << 14 in the vertical step,
// 65280 << 14 in the horizontal one).
constexpr uint32_t kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;
// Between the two steps each sum keeps 8 bits of fraction.
constexpr uint32_t kVerticalShift = kWeightBits - 8;
constexpr uint32_t kHorizontalShift = kWeightBits + 8;

template <typename T>
std::unique_ptr<T[]> AllocateArray(uint64_t count) {
  if (count == 0 || count > SIZE_MAX / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]);
}

// Along one axis: which source pixels make up each result pixel of a range,
// and with which weights. The weights of one result pixel add up to exactly
// kWeightOne, so a plain area keeps exactly its colour.
class CAxisTaps {
 public:
  [[nodiscard]] ResultCode Build(uint32_t sourceSize, uint32_t destSize, uint32_t first,
                                 uint32_t count);

  uint32_t Start(uint32_t i) const { return start_[i]; }
  uint32_t Count(uint32_t i) const { return offset_[i + 1] - offset_[i]; }
  const uint32_t* Weights(uint32_t i) const { return weights_.get() + offset_[i]; }
  // The source pixels the whole range uses: [SourceBegin, SourceEnd).
  uint32_t SourceBegin() const { return start_[0]; }
  uint32_t SourceEnd() const { return sourceEnd_; }

 private:
  uint32_t Shrink(uint32_t sourceSize, uint32_t destSize, uint32_t d);
  uint32_t Enlarge(uint32_t sourceSize, uint32_t destSize, uint32_t d);

  std::unique_ptr<uint32_t[]> start_;
  std::unique_ptr<uint32_t[]> offset_;
  std::unique_ptr<uint32_t[]> weights_;
  uint32_t used_ = 0;
  uint32_t sourceEnd_ = 0;
};

ResultCode CAxisTaps::Build(uint32_t sourceSize, uint32_t destSize, uint32_t first,
                            uint32_t count) {
  // A result pixel covers sourceSize / destSize source pixels, which touch
  // at most two more than its whole part; enlarging blends two.
  const uint64_t perResult = destSize < sourceSize ? sourceSize / destSize + 2 : 2;
  start_ = AllocateArray<uint32_t>(count);
  offset_ = AllocateArray<uint32_t>(uint64_t{count} + 1);
  weights_ = AllocateArray<uint32_t>(perResult * count);
  if (!start_ || !offset_ || !weights_) return kErrNoMemory;
  used_ = 0;
  for (uint32_t i = 0; i < count; ++i) {
    offset_[i] = used_;
    start_[i] = destSize < sourceSize ? Shrink(sourceSize, destSize, first + i)
                                      : Enlarge(sourceSize, destSize, first + i);
    sourceEnd_ = std::max(sourceEnd_, start_[i] + (used_ - offset_[i]));
  }
  offset_[count] = used_;
  return kOk;
}

// Result pixel d covers the source interval [d, d + 1) × scale; each source
// pixel weighs by how much of it lies inside. The weights are rounded from
// running sums, so that they add up to exactly one and none is negative
// however many there are.
uint32_t CAxisTaps::Shrink(uint32_t sourceSize, uint32_t destSize, uint32_t d) {
  const double begin = static_cast<double>(d) * sourceSize / destSize;
  const double end = static_cast<double>(d + 1.0) * sourceSize / destSize;
  const double span = end - begin;
  const uint32_t first = std::min(sourceSize - 1, static_cast<uint32_t>(begin));
  const uint32_t last =
      std::max(first + 1, std::min(sourceSize, static_cast<uint32_t>(std::ceil(end))));
  double covered = 0;
  uint32_t given = 0;
  for (uint32_t i = first; i < last; ++i) {
    covered += std::min(end, i + 1.0) - std::max(begin, static_cast<double>(i));
    const uint32_t upTo =
        i + 1 == last
            ? kWeightOne
            : static_cast<uint32_t>(std::lround(std::min(1.0, covered / span) * kWeightOne));
    weights_[used_++] = upTo - given;
    given = upTo;
  }
  return first;
}

// Pixel centres line up: result pixel d samples the source at
// (d + 0.5) / scale - 0.5, between two source pixels; outside the outermost
// centres the edge pixel repeats.
uint32_t CAxisTaps::Enlarge(uint32_t sourceSize, uint32_t destSize, uint32_t d) {
  const double at = (d + 0.5) * sourceSize / destSize - 0.5;
  if (at <= 0 || sourceSize == 1) {
    weights_[used_++] = kWeightOne;
    return 0;
  }
  const uint32_t first = static_cast<uint32_t>(at);
  if (first >= sourceSize - 1) {
    weights_[used_++] = kWeightOne;
    return sourceSize - 1;
  }
  const uint32_t second = static_cast<uint32_t>(std::lround((at - first) * kWeightOne));
  weights_[used_++] = kWeightOne - second;
  if (second != 0) weights_[used_++] = second;
  return first;
}

}  // namespace

ResultCode ResampleLogo(const CLogoBitmap& source, uint32_t destWidth, uint32_t destHeight,
                        const LogoRect& window, uint8_t* out, size_t outStride) {
  if (source.IsEmpty() || IsEmptyRect(window) || !out) return kErrInvalidArg;
  if (window.left < 0 || window.top < 0 || static_cast<uint32_t>(window.right) > destWidth ||
      static_cast<uint32_t>(window.bottom) > destHeight) {
    return kErrInvalidArg;
  }
  const uint32_t outWidth = static_cast<uint32_t>(window.right - window.left);
  const uint32_t outHeight = static_cast<uint32_t>(window.bottom - window.top);
  if (outStride / 4 < outWidth) return kErrInvalidArg;

  CAxisTaps columns;
  CAxisTaps rows;
  ResultCode result = columns.Build(source.Width(), destWidth, window.left, outWidth);
  if (result == kOk) result = rows.Build(source.Height(), destHeight, window.top, outHeight);
  if (result != kOk) return result;

  // One row of the source's columns that the window uses, blended vertically.
  const uint32_t spanBegin = columns.SourceBegin();
  const uint32_t span = columns.SourceEnd() - spanBegin;
  std::unique_ptr<uint32_t[]> blended = AllocateArray<uint32_t>(uint64_t{span} * 4);
  if (!blended) return kErrNoMemory;

  for (uint32_t y = 0; y < outHeight; ++y) {
    std::fill(blended.get(), blended.get() + size_t{span} * 4, 0u);
    const uint32_t* rowWeights = rows.Weights(y);
    for (uint32_t k = 0; k < rows.Count(y); ++k) {
      const uint8_t* from = source.Row(rows.Start(y) + k) + size_t{spanBegin} * 4;
      const uint32_t weight = rowWeights[k];
      for (size_t i = 0; i < size_t{span} * 4; ++i) blended[i] += weight * from[i];
    }
    for (size_t i = 0; i < size_t{span} * 4; ++i) {
      blended[i] = (blended[i] + (1u << (kVerticalShift - 1))) >> kVerticalShift;
    }

    uint8_t* to = out + y * outStride;
    for (uint32_t x = 0; x < outWidth; ++x, to += 4) {
      const uint32_t* columnWeights = columns.Weights(x);
      const uint32_t* from = blended.get() + size_t{columns.Start(x) - spanBegin} * 4;
      uint32_t sum[4] = {};
      for (uint32_t k = 0; k < columns.Count(x); ++k, from += 4) {
        for (int c = 0; c < 4; ++c) sum[c] += columnWeights[k] * from[c];
      }
      const uint32_t half = 1u << (kHorizontalShift - 1);
      const uint8_t alpha = static_cast<uint8_t>((sum[3] + half) >> kHorizontalShift);
      // Rounding each channel apart can lift a colour one step above its
      // alpha, which a premultiplied blend would turn into a brighter pixel.
      for (int c = 0; c < 3; ++c) {
        to[c] =
            static_cast<uint8_t>(std::min<uint32_t>(alpha, (sum[c] + half) >> kHorizontalShift));
      }
      to[3] = alpha;
    }
  }
  return kOk;
}
