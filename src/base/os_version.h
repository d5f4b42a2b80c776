// Codes for the running Windows version, as the kernel-object naming uses them.
#pragma once

#include <cstdint>

constexpr uint32_t kOsVersionUnknown = 0xFFFFFFFF;

// From RtlGetNtVersionNumbers: 10.0, 6.3 and 6.2 are known; anything else
// answers kOsVersionUnknown so that the caller asks GetVersionExW.
uint32_t OsVersionCodeFromNtVersion(uint32_t major, uint32_t minor);

// From GetVersionExW's extended record. `platformId` is 1 for Windows 9x and
// 2 for NT; `workstation` is productType == VER_NT_WORKSTATION.
uint32_t OsVersionCodeFromVersionInfo(uint32_t platformId, uint32_t major, uint32_t minor,
                                      bool workstation);

