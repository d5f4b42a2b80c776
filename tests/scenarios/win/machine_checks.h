// Looking at a Windows machine after a setup has run: files and their
// bytes, registry values in a chosen view, shortcuts, certificate stores,
// processes. Every reading goes through Win32, as a user's program would.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace scenario {

// The registry view a value is read from; on 32-bit Windows both name the
// one registry there is.
enum class View { k32, k64 };

bool Exists(const std::wstring& path);
std::optional<std::string> FileBytes(const std::wstring& path);
std::wstring DirectoryOf(const std::wstring& path);
std::wstring OwnDirectory();
// A shell folder (CSIDL_*), without a trailing backslash.
std::wstring ShellFolder(int csidl);
// The native program folder: "Program Files" on either Windows.
std::wstring NativeProgramFiles();
bool Is64BitMachine();

bool KeyExists(HKEY root, const std::wstring& subKey, View view);
std::optional<std::wstring> RegString(HKEY root, const std::wstring& subKey,
                                      const wchar_t* name, View view);
std::optional<DWORD> RegDword(HKEY root, const std::wstring& subKey, const wchar_t* name,
                              View view);
std::optional<std::string> RegBinary(HKEY root, const std::wstring& subKey, const wchar_t* name,
                                     View view);
bool DeleteKeyTree(HKEY root, const std::wstring& subKey, View view);

// The target a shortcut file starts, or nothing when it cannot be read.
std::optional<std::wstring> ShortcutTarget(const std::wstring& link);

// Whether a system store of the local machine holds exactly these bytes.
bool MachineStoreHolds(const wchar_t* store, const std::string& certificate);

// The ids of running processes whose program file has this name
// (case aside), or whose parent is `parent`.
std::vector<DWORD> ProcessesNamed(const wchar_t* name);
std::vector<DWORD> ChildrenOf(DWORD parent);
std::wstring ImagePath(HANDLE process);

// A top-level window of this class and title, or null.
HWND FindProductWindow(const wchar_t* className, const wchar_t* title);

}  // namespace scenario
