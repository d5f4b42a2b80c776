// Fresh directories of our own under the user's temporary directory: the
// extraction directory and the home of the uninstaller's copy.
//
// Setup runs elevated, and what it extracts it later runs. A name another
// process can guess, or a directory it made before us, would let that
// process plant or swap files there. So the number in the name comes from
// the system's cryptographic generator, the directory must be new (an
// existing one is never taken over), and an elevated process makes it
// readable and writable only by SYSTEM and the Administrators.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/result_codes.h"

// The DACL an elevated process gives its directories, as SDDL: protected
// from inheritance, full access for SYSTEM and the Administrators (and what
// they create inside inherits it).
extern const wchar_t kPrivateDirectorySddl[];

// A number from the system's cryptographic generator.
[[nodiscard]] ResultCode RandomNumber(uint32_t* number);

// True when the process runs with an elevated (full administrator) token.
bool IsProcessElevated();

// Makes `makeName(tempDir, number)` for fresh numbers until a directory of
// that name could be created as new, and answers its path with a final
// backslash. `restricted` gives it kPrivateDirectorySddl. A directory that
// exists already is passed over, at most a few dozen times.
using DirectoryNamer = std::wstring (*)(const std::wstring& tempDir, uint32_t number);
[[nodiscard]] ResultCode CreatePrivateDirectory(DirectoryNamer makeName, bool restricted,
                                                std::wstring* path);

// The same in two steps, for a directory that may never be needed: a fresh
// name that no directory has now (with a final backslash), and later the
// directory itself, made as new. A directory of that name that appeared in
// between is never taken over: the making fails with
// kWinErrAlreadyExists.
[[nodiscard]] ResultCode ChoosePrivateDirectory(DirectoryNamer makeName, std::wstring* path);
[[nodiscard]] ResultCode MakeChosenPrivateDirectory(const std::wstring& path, bool restricted);
