#include "base/text_buffer.h"

#include <cwchar>
#include <memory>
#include <new>

#include "base/c_format.h"

namespace {

template <typename Char>
ResultCode CopyAt(Char* buffer, size_t capacity, size_t start, const Char* text) {
  size_t i = start;
  if (text) {
    for (; *text; ++text, ++i) {
      if (i + 1 >= capacity) {
        buffer[i] = 0;
        return kErrBufferTooSmall;
      }
      buffer[i] = *text;
    }
  }
  buffer[i] = 0;
  return kOk;
}

template <typename Char>
size_t BoundedLength(const Char* buffer, size_t capacity) {
  size_t length = 0;
  while (length < capacity && buffer[length]) ++length;
  return length;
}

template <typename Char>
ResultCode AppendBounded(Char* buffer, size_t capacity, const Char* text) {
  if (!buffer || capacity == 0) return kErrInvalidArg;
  const size_t length = BoundedLength(buffer, capacity);
  if (length == capacity) {  // not terminated: cut at the end
    buffer[capacity - 1] = 0;
    return kErrBufferTooSmall;
  }
  return CopyAt(buffer, capacity, length, text);
}

// Formats into a scratch buffer large enough for the whole text, then copies
// what fits. Some C runtimes answer -1 on overflow without telling the size,
// so the scratch grows until the text fits, up to a sane bound. A text longer
// than that is still cut like any other: the runtimes fill the scratch with
// the text's beginning before answering, while one that stops at a bad
// conversion leaves the zeroed scratch short of full.
template <typename Char>
ResultCode FormatBounded(Char* buffer, size_t capacity, const Char* format, va_list args) {
  if (!buffer || capacity == 0) return kErrInvalidArg;
  buffer[0] = 0;
  if (!format) return kErrInvalidArg;
  constexpr size_t kMaxScratch = size_t{1} << 20;
  for (size_t size = capacity < 256 ? 256 : capacity * 2;; size *= 2) {
    std::unique_ptr<Char[]> scratch(new (std::nothrow) Char[size]());
    if (!scratch) return kErrNoMemory;
    va_list copy;
    va_copy(copy, args);
    const int written = FormatTextV(scratch.get(), size, format, copy);
    va_end(copy);
    if (written >= 0 && static_cast<size_t>(written) < size) {
      scratch[written] = 0;
      return CopyAt(buffer, capacity, 0, scratch.get());
    }
    if (size >= kMaxScratch) {
      scratch[size - 1] = 0;
      if (BoundedLength(scratch.get(), size) < size - 1) return kErrBadData;
      return CopyAt(buffer, capacity, 0, scratch.get());
    }
  }
}

}  // namespace

ResultCode BoundedCopy(wchar_t* buffer, size_t capacity, const wchar_t* text) {
  if (!buffer || capacity == 0) return kErrInvalidArg;
  return CopyAt(buffer, capacity, 0, text);
}

ResultCode BoundedCopy(char* buffer, size_t capacity, const char* text) {
  if (!buffer || capacity == 0) return kErrInvalidArg;
  return CopyAt(buffer, capacity, 0, text);
}

ResultCode BoundedAppend(wchar_t* buffer, size_t capacity, const wchar_t* text) {
  return AppendBounded(buffer, capacity, text);
}

ResultCode BoundedAppend(char* buffer, size_t capacity, const char* text) {
  return AppendBounded(buffer, capacity, text);
}

ResultCode BoundedFormatV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
  return FormatBounded(buffer, capacity, format, args);
}

ResultCode BoundedFormatV(char* buffer, size_t capacity, const char* format, va_list args) {
  return FormatBounded(buffer, capacity, format, args);
}

ResultCode BoundedFormat(wchar_t* buffer, size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const ResultCode result = FormatBounded(buffer, capacity, format, args);
  va_end(args);
  return result;
}

ResultCode BoundedFormat(char* buffer, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const ResultCode result = FormatBounded(buffer, capacity, format, args);
  va_end(args);
  return result;
}
