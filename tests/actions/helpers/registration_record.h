// How the test COM servers prove that they were registered: a value under
// HKCU\Software\SetupActionTests\Registrations named by the server's full
// path, holding what happened ("registered32", "unregistered64", ...).
#pragma once

#include <windows.h>

#include <cwchar>

#define SETUP_REGISTRATION_KEY L"Software\\SetupActionTests\\Registrations"

// `module` null: the running program.
inline bool RecordRegistration(HMODULE module, const wchar_t* what) {
  wchar_t path[MAX_PATH] = {};
  if (!::GetModuleFileNameW(module, path, MAX_PATH)) return false;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, SETUP_REGISTRATION_KEY, 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD bytes = static_cast<DWORD>((std::wcslen(what) + 1) * sizeof(wchar_t));
  const LONG status =
      ::RegSetValueExW(key, path, 0, REG_SZ, reinterpret_cast<const BYTE*>(what), bytes);
  ::RegCloseKey(key);
  return status == ERROR_SUCCESS;
}
