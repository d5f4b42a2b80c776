// The registry layer: every operation opens and closes its own keys, in the
// 32-bit or the 64-bit view of a 64-bit Windows.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/result_codes.h"

// Where a value lives.
struct RegValueRef {
  HKEY root = nullptr;
  const wchar_t* subKey = L"";     // components separated by "\"
  const wchar_t* valueName = L"";  // empty: the key's default value
  bool use64 = false;              // 64-bit view on 64-bit Windows
};

// Access for writing/deleting (all access) or reading, with the view flag on
// 64-bit Windows: KEY_WOW64_64KEY for use64, KEY_WOW64_32KEY otherwise.
REGSAM RegAccessMask(bool write, bool use64);

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
// "HKEY_CURRENT_CONFIG", exactly; anything else gives nullptr.
HKEY ParseRootKeyName(const wchar_t* name);

// Creates every missing key of the path, one level at a time, then sets the
// value. A subkey beginning with "\" gives kErrGeneral.
[[nodiscard]] ResultCode WriteRegValue(const RegValueRef& ref, DWORD type, const BYTE* data, DWORD byteCount);

// Two-call protocol on `count` (characters, terminator included): without a
// buffer the needed count is stored; a smaller buffer gives
// kErrBufferTooSmall with the needed count stored.
[[nodiscard]] ResultCode ReadRegString(const RegValueRef* ref, wchar_t* buffer, uint32_t* count);
[[nodiscard]] ResultCode ReadRegDword(const RegValueRef* ref, DWORD* out);

// An empty value name gives kErrInvalidArg (use DeleteRegKeyTree for keys).
[[nodiscard]] ResultCode DeleteRegValue(const RegValueRef& ref);

// Deletes a key that has no subkeys.
[[nodiscard]] ResultCode DeleteRegKey(HKEY root, const wchar_t* subKey, bool use64);

// How DeleteRegKey finds the view-aware deletion on 64-bit Windows: the
// system's GetProcAddress, or a stand-in that fails as a lookup can.
using ProcedureLookup = FARPROC(WINAPI*)(HMODULE, LPCSTR);
[[nodiscard]] ResultCode DeleteRegKey(HKEY root, const wchar_t* subKey, bool use64,
                                      ProcedureLookup lookUp);

// Deletes a key with all its subkeys and values. A symbolic link among them,
// or the key itself a link, is deleted as the link; what it leads to stays.
[[nodiscard]] ResultCode DeleteRegKeyTree(HKEY root, const wchar_t* subKey, bool use64);
