// What the tests that start setup programs share: where things are, the
// extraction directories of their runs, and the installed version setup
// compares with.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "ui_driver.h"

namespace ui_test {

// The directory of this test program, where the setups and the helper are.
std::wstring OwnDirectory();
std::wstring ProgramFiles();
bool Exists(const std::wstring& path);
// A whole file's bytes (empty when it cannot be read), and a file made of
// them. Reading shares writing: a setup may be appending to its log.
std::string ReadWhole(const std::wstring& path);
bool WriteWhole(const std::wstring& path, const std::string& bytes);

// Other test programs of the prefix make and remove extraction directories
// meanwhile: this program and the setups it starts (they inherit its
// environment) use a temporary directory of their own, "<temp>PREFIX<pid>".
bool UseOwnTemporaryDirectory(const wchar_t* prefix);

// The extraction directories in the temporary directory now.
std::set<std::wstring> ExtractionDirectories();

// The "DisplayVersion" of an uninstall entry (32-bit view) under HKLM.
bool WriteDisplayVersion(const wchar_t* uninstallKey, const wchar_t* version);

// Waits for `process` to end, as a deployment tool does, and answers its
// exit code (0xBAD when it did not end); every top-level window of it or of
// an uninstaller copy it starts meanwhile is a test failure.
DWORD ExitCodeWithoutWindows(CDrivenProcess* process, DWORD patience = kPatience);

// The windows the driver saw, as one line.
std::wstring Joined(const std::vector<std::wstring>& windows);
std::string Utf8(const std::wstring& text);

}  // namespace ui_test
