#include "base/win/file_names.h"

#include <windows.h>
#include <shlwapi.h>

bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b) {
  return a && b && ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool HasExeExtension(const wchar_t* path) {
  return path && EqualsIgnoringCase(::PathFindExtensionW(path), L".exe");
}
