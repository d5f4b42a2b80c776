// The installed product, as its uninstall entry records it, against the
// packed version.
#pragma once

#include <cstdint>

#include "base/result_codes.h"
#include "base/setup_context.h"

enum VersionCheck : int32_t {
  NotInstalled = 0,    // no uninstall entry, or no "DisplayVersion" in it
  SameVersion = 1,     // the dialog asks before re-installing
  InstalledOlder = 2,
  InstalledNewer = 3,  // the dialog asks before replacing a newer version
};

// Turns the result of ReadInstalledVersion into the answer. Answers 1 with
// *out set; 0 (and *out unchanged) when the read failed for a reason other
// than the entry's absence (registry error 2).
int MapInstalledVersion(ResultCode readResult, const VersionParts& installed,
                        const VersionParts& packed, VersionCheck* out);

// Reads "DisplayVersion" of the product's entry under the machine's
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall" key, in the 32-bit view. A text that is not a valid
// version counts as 0.0.0.0. kErrInvalidArg for no product code or output;
// kErrBufferTooSmall for a code too long for the key path; otherwise the
// registry read's error unchanged (2 when absent).
[[nodiscard]] ResultCode ReadInstalledVersion(const wchar_t* productCode, VersionParts* out);
