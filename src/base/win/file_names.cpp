/*
 * Case-insensitive name tests built on CompareStringOrdinal with case ignored, so no locale rules
 * apply; the extension test reuses the equality test.
 */
#include "base/win/file_names.h"

#include <windows.h>
#include <shlwapi.h>

bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b) {
  // A null on either side answers false, never a crash.
  return a && b && ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  // Only the first prefix.size() characters of `text` are compared, so "C:\Dir\x" starts with
  // "c:\dir".
  return !prefix.empty() && text.size() >= prefix.size() &&
         ::CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

bool HasExeExtension(const wchar_t* path) {
  return path && EqualsIgnoringCase(::PathFindExtensionW(path), L".exe");
}
