// Registering COM servers through their own program or the system registrar.
#pragma once

#include "base/result_codes.h"

// Registers (or unregisters) `file`: an .exe through its own "/regserver",
// anything else through regsvr32, the 64-bit one when `use64` is true. Waits
// a few seconds for it. 0 when the registrar was started; kErrInvalidArg for
// an empty path or when the 64-bit registrar is asked for on 32-bit Windows;
// kErrBufferTooSmall when the command line would not fit; else the system
// error. The registrar's own outcome is not examined.
[[nodiscard]] ResultCode RegisterComServer(const wchar_t* file, bool use64, bool registering);

// RegisterComServer with the registrar taken from below `windowsDir` instead
// of the system's Windows directory.
[[nodiscard]] ResultCode RegisterComServerFrom(const wchar_t* windowsDir, const wchar_t* file,
                                               bool use64, bool registering);
