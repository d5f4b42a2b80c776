// Where the setup program takes DLLs from. Setup is usually started from a
// Downloads folder that other programs can write to, and elevated: a DLL
// there named like a system DLL must never be loaded in the system's place.
//
// The program imports only DLLs that Windows always maps from the system
// directory (its known DLLs); every other system DLL it uses is delay-loaded.
// The delay-load helper is pointed at LoadSystemDll, so that those load by
// their full path in the system directory whatever the search order, except
// a DLL the manifest redirects to WinSxS (common controls 6), which loads by
// name as the redirection needs.
#pragma once

#include <windows.h>

#include <cstddef>

enum class DllSearch {
  kSystemDirectoryOnly,     // SetDefaultDllDirectories: the system directory alone
  kCurrentDirectoryRemoved, // only SetDllDirectoryW(L""): Windows 7 without its update
  kUnchanged,               // neither call worked
};

// The first call of the program's entry: DLLs that the system or the program
// load by name afterwards come from the system directory only.
DllSearch RestrictDllSearch();

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD directoryFlags);
using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR directory);

// The same with the two system functions given; a null
// SetDefaultDllDirectories stands for a Windows without it.
DllSearch RestrictDllSearchWith(SetDefaultDllDirectoriesFunction setDefaultDllDirectories,
                                SetDllDirectoryFunction setDllDirectory);

// The full path of the 32-bit system DLL `name` ("version.dll"): in SysWOW64
// on 64-bit Windows, which a thread that switched file-system redirection off
// could not reach through "system32". False for a name that is not a bare
// file name, or a path that does not fit.
[[nodiscard]] bool SystemDllPath(const char* name, wchar_t* path, size_t capacity);

// True when the thread's activation context (the program's manifest)
// redirects `name` to a side-by-side assembly.
bool IsSideBySideDll(const char* name);

// Loads the system DLL `name` by its full path (its own imports then come
// from the system directory too); null when that fails.
[[nodiscard]] HMODULE LoadSystemDll(const char* name);
