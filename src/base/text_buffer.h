// Bounded text buffers: copy, append and format into fixed-size arrays.
//
// Every operation keeps the buffer null-terminated and never writes past its
// end. Text that does not fit is cut at the end of the buffer and the
// operation answers kErrBufferTooSmall; a null buffer or a capacity of 0
// answers kErrInvalidArg and writes nothing.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "base/result_codes.h"

// Fixed sizes in characters (including the terminating null).
constexpr size_t kPathChars = 260;
constexpr size_t kCommandLineChars = 519;
constexpr size_t kCommandLineBytes = 2048;

[[nodiscard]] ResultCode BoundedCopy(wchar_t* buffer, size_t capacity, const wchar_t* text);
[[nodiscard]] ResultCode BoundedCopy(char* buffer, size_t capacity, const char* text);
[[nodiscard]] ResultCode BoundedAppend(wchar_t* buffer, size_t capacity, const wchar_t* text);
[[nodiscard]] ResultCode BoundedAppend(char* buffer, size_t capacity, const char* text);

// printf-style. Wide formats take "%ls" for wide text arguments (the same on
// every C runtime); "%s" there means narrow text on some and wide on others.
[[nodiscard]] ResultCode BoundedFormat(wchar_t* buffer, size_t capacity, const wchar_t* format, ...);
[[nodiscard]] ResultCode BoundedFormat(char* buffer, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[nodiscard]] ResultCode BoundedFormatV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);
[[nodiscard]] ResultCode BoundedFormatV(char* buffer, size_t capacity, const char* format, va_list args);

// A fixed array of N characters with the bounded operations.
template <typename Char, size_t N>
class FixedText {
 public:
  static_assert(N > 0, "a fixed text needs room for its terminator");

  FixedText() { text_[0] = 0; }
  explicit FixedText(const Char* text) { Copy(text); }

  [[nodiscard]] ResultCode Copy(const Char* text) { return BoundedCopy(text_, N, text); }
  [[nodiscard]] ResultCode Append(const Char* text) { return BoundedAppend(text_, N, text); }
  template <typename... Args>
  [[nodiscard]] ResultCode Format(const Char* format, Args... args) {
    return BoundedFormat(text_, N, format, args...);
  }

  void Clear() { text_[0] = 0; }
  bool IsEmpty() const { return text_[0] == 0; }
  size_t Length() const {
    size_t length = 0;
    while (text_[length]) ++length;
    return length;
  }
  static constexpr size_t Capacity() { return N; }

  const Char* Get() const { return text_; }
  Char* Data() { return text_; }

 private:
  Char text_[N];
};

using PathBuffer = FixedText<wchar_t, kPathChars>;
using CommandLineBuffer = FixedText<wchar_t, kCommandLineChars>;
using NarrowCommandLineBuffer = FixedText<char, kCommandLineBytes>;
