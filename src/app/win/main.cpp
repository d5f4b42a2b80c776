// The setup program's entry.
#include <windows.h>

#include "app/win/dll_search.h"
#include "app/win/setup_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  // Before anything can load a DLL by name (setup's own delay-loaded imports,
  // the system's DLLs that load others): none may come from setup's folder.
  (void)RestrictDllSearch();
  return static_cast<int>(RunSetupProgram(instance, ShippedParts()));
}
