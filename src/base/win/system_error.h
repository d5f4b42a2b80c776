// The system's last-error code as a result.
#pragma once

#include <windows.h>

#include "base/result_codes.h"

// The last-error code after a failed call. Some calls fail without setting
// it; a failure must never read as success, so 0 becomes kErrGeneral.
[[nodiscard]] inline ResultCode LastErrorOrFailure() {
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? error : kErrGeneral;
}
