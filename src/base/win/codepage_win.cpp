// Code-page conversions through the system converter.
#include <windows.h>

#include <limits>
#include <new>

#include "base/codepage.h"

namespace {

// Code pages for which MB_ERR_INVALID_CHARS must not be passed.
bool TakesNoFlags(UINT codePage) {
  return (codePage >= 50220 && codePage <= 50229) || codePage == 52936 || codePage == 54936 ||
         (codePage >= 57002 && codePage <= 57011) || codePage == 65000 || codePage == 42;
}

}  // namespace

uint32_t AnsiCodePage() { return GetACP(); }

// Answers false for every code page, leaving GetACP's value in force.
bool SetAnsiCodePage(uint32_t) { return false; }

bool MultiByteToWide(uint32_t codePage, const char* text, size_t length, std::wstring* out) {
  // Cleared first, so every failure below leaves `out` empty.
  out->clear();
  // Null or empty input converts to an empty string and counts as success.
  if (!text || length == 0) return true;
  // The system takes int lengths; anything longer would be cut by the cast, so it fails instead.
  if (length > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  const DWORD flags = TakesNoFlags(codePage) ? 0 : MB_ERR_INVALID_CHARS;
  // The first call, with no buffer, asks only for the UTF-16 count; the explicit length means no
  // terminator is counted ("abc", 3 gives 3). With MB_ERR_INVALID_CHARS, invalid bytes make it
  // answer 0.
  const int count = MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), nullptr, 0);
  if (count <= 0) return false;
  try {
    std::wstring wide(static_cast<size_t>(count), L'\0');
    if (MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), &wide[0], count) != count)
      return false;
    // Swapped in only after both calls agree, so `out` is all or nothing.
    out->swap(wide);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WideToMultiByte(uint32_t codePage, const wchar_t* text, size_t length, std::string* out) {
  out->clear();
  if (!text || length == 0) return true;
  if (length > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  // With flags 0, characters the code page cannot hold become its default character instead of
  // failing.
  const int count =
      WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (count <= 0) return false;
  try {
    std::string narrow(static_cast<size_t>(count), '\0');
    if (WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), &narrow[0], count, nullptr,
                            nullptr) != count) {
      return false;
    }
    out->swap(narrow);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
