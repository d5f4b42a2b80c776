/* A DLL that stands beside a program under a system DLL's name. Its exports
   forward to the system's DLL of that name (a .def made at build time), so a
   program that loads it works on as before; loading it leaves a file beside
   it, NAME.static when it came with the program's imports at start and
   NAME.dynamic when it was loaded later. No C runtime: it would import
   msvcrt.dll, which may itself be a decoy here. */
#include <windows.h>

BOOL WINAPI DecoyEntry(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    WCHAR path[MAX_PATH + 16];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length && length < MAX_PATH) {
      lstrcatW(path, reserved ? L".static" : L".dynamic");
      const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  return TRUE;
}
