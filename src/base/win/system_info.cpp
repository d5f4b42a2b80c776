/*
 * Answers questions about the running Windows through system functions looked up by name in
 * modules already loaded, so that a missing function gives a fallback answer instead of a failed
 * start. Is64BitWindows gates SetWow64FsRedirection, and GetOsVersionCode tries the ntdll numbers
 * before the older version query.
 */
#include "base/win/system_info.h"

#include <windows.h>

#include "base/language.h"
#include "base/os_version.h"
#include "base/win/system_functions.h"

namespace {

constexpr WORD kArchitectureAmd64 = 9;
constexpr WORD kArchitectureIa64 = 6;

using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);
using Wow64RevertFn = BOOL(WINAPI*)(PVOID);

struct RedirectionFunctions {
  Wow64DisableFn disable;
  Wow64RevertFn revert;
};

// Both functions are looked up once, at the first call, and kept for the whole process; either may
// be null where the system lacks it.
const RedirectionFunctions& Redirection() {
  static const RedirectionFunctions functions = {
      LookUpSystemFunction<Wow64DisableFn>(L"kernel32", "Wow64DisableWow64FsRedirection"),
      LookUpSystemFunction<Wow64RevertFn>(L"kernel32", "Wow64RevertWow64FsRedirection")};
  return functions;
}

// A disable writes this and the next revert reads it, so a second disable before that revert
// overwrites the first saved state.
PVOID gPreviousRedirection = nullptr;

}  // namespace

bool Is64BitWindows() {
  using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
  static const auto getNativeSystemInfo =
      LookUpSystemFunction<GetNativeSystemInfoFn>(L"kernel32", "GetNativeSystemInfo");
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info = {};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture == kArchitectureAmd64 ||
         info.wProcessorArchitecture == kArchitectureIa64;
}

bool SetWow64FsRedirection(bool disable) {
  if (!Is64BitWindows()) return false;
  const RedirectionFunctions& functions = Redirection();
  // A missing function counts as failure, so false also covers systems where redirection cannot be
  // switched at all.
  if (disable) return functions.disable && functions.disable(&gPreviousRedirection);
  return functions.revert && functions.revert(gPreviousRedirection);
}

bool IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  static const auto isWow64Process =
      LookUpSystemFunction<IsWow64ProcessFn>(L"kernel32", "IsWow64Process");
  BOOL wow64 = FALSE;
  return isWow64Process && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

ResultCode GetSystemLanguageCode(LanguageCode* out) {
  if (!out) return kErrInvalidArg;
  *out = LanguageCodeFromLangId(::GetSystemDefaultLangID());
  return kOk;
}

bool GetNtVersion(uint32_t* major, uint32_t* minor, uint32_t* build) {
  using RtlGetNtVersionNumbersFn = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
  // Looked up on every call, unlike the cached lookups above.
  auto getNumbers =
      LookUpSystemFunction<RtlGetNtVersionNumbersFn>(L"ntdll.dll", "RtlGetNtVersionNumbers");
  if (!getNumbers) return false;
  DWORD ntMajor = 0, ntMinor = 0, ntBuild = 0;
  getNumbers(&ntMajor, &ntMinor, &ntBuild);
  *major = ntMajor;
  *minor = ntMinor;
  *build = ntBuild & 0xFFFF;  // the high bits are flags (a checked build...)
  return true;
}

uint32_t GetOsVersionCode() {
  uint32_t major = 0, minor = 0, build = 0;
  if (GetNtVersion(&major, &minor, &build)) {
    const uint32_t code = OsVersionCodeFromNtVersion(major, minor);
    if (code != kOsVersionUnknown) return code;
  }
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Reached when the ntdll numbers are missing or map to kOsVersionUnknown; this path also passes
  // whether the product type is a workstation, which the ntdll path does not.
  if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return kOsVersionUnknown;
#pragma GCC diagnostic pop
  return OsVersionCodeFromVersionInfo(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                      info.wProductType == VER_NT_WORKSTATION);
}
