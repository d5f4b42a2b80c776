// The planting test's measure of Wine: a program with the setup program's
// imports, which loads nothing of its own unless told to.
//   planting_probe            ends at once: the DLLs beside it that Wine
//                             loads then are loaded before any program code
//   planting_probe NAME...    loads each NAME by name, unprotected, as a
//                             program that is fooled would
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  // A call into each DLL the setup program imports, so that the probe
  // imports them too (kernel32 and msvcrt come with every program), and
  // never made: what those calls would load must not count as loaded at
  // start.
  if (argc < 0) {
    (void)::RegCloseKey(HKEY_CURRENT_USER);
    (void)::GetStockObject(WHITE_BRUSH);
    ::CoTaskMemFree(nullptr);
    (void)::PathFindFileNameW(argv[0]);
    (void)::GetDesktopWindow();
    (void)::CommandLineToArgvW(::GetCommandLineW(), &argc);
  }

  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    if (!::LoadLibraryW(argv[i])) {
      std::fprintf(stderr, "planting_probe: %ls did not load (%lu)\n", argv[i], ::GetLastError());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
