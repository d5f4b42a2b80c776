// Comparing file names and paths as Windows does.
#pragma once

#include <string>

// Ordinal comparison ignoring letter case, the way file names compare.
bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b);

// Whether `text` begins with a non-empty `prefix`, compared the same way.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix);

// True when the path's file name ends in ".exe", in any letter case.
bool HasExeExtension(const wchar_t* path);
