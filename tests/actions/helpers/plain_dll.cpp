// A DLL that does nothing; built several times with different version
// resources for the version comparison of the file copy.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
