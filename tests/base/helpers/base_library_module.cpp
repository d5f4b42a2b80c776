// A second module of the test process: a DLL with its own copy of the base
// library (its own start count and function table) that shares the
// process's block with the test program, as the product's other modules do.
#include "base/win/base_library.h"

extern "C" {

__declspec(dllexport) void ModuleUseNamespaceFunctions(const NamespaceFunctions* functions) {
  SetNamespaceFunctionsForTesting(functions);
}

__declspec(dllexport) ResultCode ModuleStart() { return StartBaseLibrary(); }

__declspec(dllexport) int32_t ModuleStop() { return StopBaseLibrary(); }

__declspec(dllexport) ResultCode ModuleMakeMutexName(const char* name, char* out, size_t capacity) {
  return MakeMutexName(name, out, capacity);
}

}  // extern "C"
