// Optional system functions: those newer than the oldest Windows we run on,
// or missing from Wine, are looked up by name and never imported, so that
// their absence is a null pointer to handle instead of a program that
// cannot start.
#pragma once

#include <windows.h>

// The function `name` of an already loaded system module ("kernel32",
// "advapi32", "ntdll.dll"), or null when the module or the function is
// missing. Modules are never loaded here: one taken from the program's
// directory instead of the system's would be trusted.
template <typename Function>
Function LookUpSystemFunction(const wchar_t* module, const char* name) {
  const HMODULE handle = ::GetModuleHandleW(module);
  if (!handle) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}
