// Importing a .reg file with the system's registry editor.
#pragma once

#include "base/result_codes.h"

// Runs the registry editor silently on `file` and waits for it. On 64-bit
// Windows `use64` false takes the 32-bit editor (SysWOW64), which imports
// into the 32-bit view. The editor is started directly, not through the
// shell, and found with redirection off whatever the caller's state.
// kErrInvalidArg for an empty name; otherwise the result of starting the
// editor (its own outcome is not examined).
[[nodiscard]] ResultCode ImportRegFile(const wchar_t* file, bool use64);
