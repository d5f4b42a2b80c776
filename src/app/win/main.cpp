// The setup program's entry.
#include <windows.h>

#include "app/win/setup_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  return static_cast<int>(RunSetupProgram(instance, ShippedParts()));
}
