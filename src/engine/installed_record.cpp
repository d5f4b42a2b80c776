/*
 * Turns a read of the installed version and a version comparison into a VersionCheck; the
 * comparison's -1 means older, 0 same, and anything else newer.
 */
#include "engine/installed_record.h"

#include "base/version_numbers.h"

int MapInstalledVersion(ResultCode readResult, const VersionParts& installed,
                        const VersionParts& packed, VersionCheck* out) {
  if (readResult == kWinErrFileNotFound) {
    *out = NotInstalled;
    return 1;
  }
  if (readResult != kOk) return 0;
  switch (CompareVersions(installed, packed)) {
    case -1: *out = InstalledOlder; break;
    case 0: *out = SameVersion; break;
    default: *out = InstalledNewer; break;
  }
  return 1;
}
