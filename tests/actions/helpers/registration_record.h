// How the test COM servers prove that they were registered: a value under
// HKCU\Software\SetupActionTests\Registrations named by the server's full
// path, holding what happened ("registered32", "unregistered64", ...). A
// stand-in registrar records there which program ran for the server.
#pragma once

#include <windows.h>

#include <cwchar>

#define SETUP_REGISTRATION_KEY L"Software\\SetupActionTests\\Registrations"

inline bool RecordFor(const wchar_t* server, const wchar_t* what) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, SETUP_REGISTRATION_KEY, 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD bytes = static_cast<DWORD>((std::wcslen(what) + 1) * sizeof(wchar_t));
  const LONG status =
      ::RegSetValueExW(key, server, 0, REG_SZ, reinterpret_cast<const BYTE*>(what), bytes);
  ::RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// `module` null: the running program.
inline bool RecordRegistration(HMODULE module, const wchar_t* what) {
  wchar_t path[MAX_PATH] = {};
  if (!::GetModuleFileNameW(module, path, MAX_PATH)) return false;
  return RecordFor(path, what);
}
