// File-system operations shared by the package extraction and the file
// actions.
#pragma once

#include <cstdio>

#include "base/result_codes.h"

// Windows takes both as separators of path components.
inline bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Creates every missing directory of `path`, from the root down. `path` names
// a directory (a final backslash is optional); points in any component are
// ordinary characters. Components that already exist as files or directories
// are left alone. Answers 0; kErrInvalidArg for a null path or one shorter
// than 4 characters; otherwise the system error of the creation that failed
// (directories created before it stay). Both "\" and "/" separate components;
// off Windows the path becomes a host path.
[[nodiscard]] ResultCode CreateDirectoryChain(const wchar_t* path);

// Opens a file by its wide name (a host path off Windows), so that names the
// ANSI code page cannot spell open too. `mode` as for fopen; null on failure.
FILE* OpenFileWide(const wchar_t* path, const char* mode);
