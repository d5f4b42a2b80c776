// Comparing file names and paths as Windows does.
#pragma once

// Ordinal comparison ignoring letter case, the way file names compare.
bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b);

// True when the path's file name ends in ".exe", in any letter case.
bool HasExeExtension(const wchar_t* path);
