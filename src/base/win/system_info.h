// Facts about the running Windows and the WOW64 file-system redirection.
#pragma once

#include <cstdint>

#include "base/language.h"
#include "base/result_codes.h"

// True when GetNativeSystemInfo reports an x64 or Itanium processor; false
// when that function is missing.
bool Is64BitWindows();

// Does nothing (and answers false) unless Is64BitWindows. With `disable` true
// switches the calling thread's redirection off, keeping the previous state in
// one process-wide variable; with false reverts to that state. One stored
// state serves all callers: switching off twice before reverting loses the
// first state. Answers whether the system call succeeded.
bool SetWow64FsRedirection(bool disable);

// True when this 32-bit process runs under WOW64; false when it does not, or
// IsWow64Process is missing.
bool IsWow64();

// The system default language. kErrInvalidArg without output.
[[nodiscard]] ResultCode GetSystemLanguageCode(LanguageCode* out);

// The running Windows' major, minor and build number as ntdll reports them,
// whatever the manifest declares (the build without its flag bits). False,
// the numbers untouched, when the function is missing.
bool GetNtVersion(uint32_t* major, uint32_t* minor, uint32_t* build);

// The code for the running system (see os_version.h for the tables).
uint32_t GetOsVersionCode();
