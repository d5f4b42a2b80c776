/*
 * Formats through the system runtime's C99 wrappers on Windows and through the C library
 * elsewhere. After formatting it terminates an output that was truncated or failed.
 */
#include "base/c_format.h"

#include <cstdio>
#include <cwchar>

#ifdef _WIN32
// MinGW's C99 wrappers around the system runtime's _vsnprintf and
// _vsnwprintf (its headers declare them only for units that do not use
// MinGW's own printf).
extern "C" int __cdecl __ms_vsnprintf(char*, size_t, const char*, va_list);
extern "C" int __cdecl __ms_vsnwprintf(wchar_t*, size_t, const wchar_t*, va_list);
#endif

int FormatTextV(char* out, size_t size, const char* format, va_list args) {
#ifdef _WIN32
  const int written = __ms_vsnprintf(out, size, format, args);
#else
  const int written = std::vsnprintf(out, size, format, args);
#endif
  // A text that did not fit (e.g. 12 characters for a size of 10, written = 12) or a failed
  // conversion gets its last slot set to 0. A null or zero-size buffer is not touched.
  if (out && size > 0 && (written < 0 || static_cast<size_t>(written) >= size)) out[size - 1] = 0;
  return written;
}

int FormatTextV(wchar_t* out, size_t size, const wchar_t* format, va_list args) {
#ifdef _WIN32
  const int written = __ms_vsnwprintf(out, size, format, args);
#else
  const int written = std::vswprintf(out, size, format, args);
#endif
  if (out && size > 0 && (written < 0 || static_cast<size_t>(written) >= size)) out[size - 1] = 0;
  return written;
}

int FormatText(char* out, size_t size, const char* format, ...) {
  va_list args;
  // The variadic forms only wrap the va_list forms.
  va_start(args, format);
  const int written = FormatTextV(out, size, format, args);
  va_end(args);
  return written;
}

int FormatText(wchar_t* out, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = FormatTextV(out, size, format, args);
  va_end(args);
  return written;
}
