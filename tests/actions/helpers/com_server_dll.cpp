// A COM server DLL whose registration entry points only record that they ran
// (see registration_record.h). Built for 32-bit and 64-bit Windows.
#include <windows.h>

#include "registration_record.h"

namespace {

HMODULE gModule = nullptr;

#ifdef _WIN64
#define SETUP_BITS L"64"
#else
#define SETUP_BITS L"32"
#endif

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
  return RecordRegistration(gModule, L"registered" SETUP_BITS) ? S_OK : E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
  return RecordRegistration(gModule, L"unregistered" SETUP_BITS) ? S_OK : E_FAIL;
}
