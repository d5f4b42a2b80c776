// printf-style formatting for setup's own texts, with C99's answers: the
// length of the whole text, or a negative number; the output, when it has
// room, always terminated.
//
// On Windows it runs on the system C runtime's conversions: the C++
// library asks for MinGW's own printf in every unit that includes it,
// which brings its floating-point conversions along (some 35 KB of a
// program meant to be downloaded). What setup formats never needs them:
// wide strings as "%ls" (which both read alike), no 64-bit, size or
// floating-point conversions. Elsewhere it is the C library's.
#pragma once

#include <cstdarg>
#include <cstddef>

int FormatTextV(char* out, size_t size, const char* format, va_list args);
int FormatTextV(wchar_t* out, size_t size, const wchar_t* format, va_list args);

int FormatText(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int FormatText(wchar_t* out, size_t size, const wchar_t* format, ...);
