/*
 * Turns Windows major and minor version numbers into setup's version codes. The NT numbers are
 * tried first, and the GetVersionExW record serves when they answer kOsVersionUnknown.
 */
#include "base/os_version.h"

uint32_t OsVersionCodeFromNtVersion(uint32_t major, uint32_t minor) {
  if (major == 10 && minor == 0) return 0x1000;
  if (major == 6 && minor == 3) return 0x603;
  if (major == 6 && minor == 2) return 0x408;
  return kOsVersionUnknown;
}

uint32_t OsVersionCodeFromVersionInfo(uint32_t platformId, uint32_t major, uint32_t minor,
                                      bool workstation) {
  constexpr uint32_t kPlatformWin9x = 1;
  constexpr uint32_t kPlatformNt = 2;
  // 4.0 is the only pair that the platform id splits; from 5.2 on, the workstation flag picks
  // between two codes.
  if (major == 4 && minor == 0) {
    if (platformId == kPlatformNt) return 0x104;
    if (platformId == kPlatformWin9x) return 0x95;
    return kOsVersionUnknown;
  }
  if (major == 4 && minor == 10) return 0x98;
  if (major == 5 && minor == 0) return 0x120;
  if (major == 5 && minor == 1) return 0x121;
  if (major == 5 && minor == 2) return workstation ? 0x121 : 0x123;
  if (major == 6 && minor == 0) return workstation ? 0x225 : 0x228;
  if (major == 6 && minor == 1) return workstation ? 0x229 : 0x228;
  return kOsVersionUnknown;
}
