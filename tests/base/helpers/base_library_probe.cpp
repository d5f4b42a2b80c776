// A second process with the base library. It starts the library, makes the
// kernel name of the mutex NAME and reports, one "key=value" a line:
//   result   MakeMutexName's answer (hex)
//   name     the name made
//   mutex    "open" when a mutex of that name exists, else "missing"
// With a TOKEN it uses the stand-in namespace functions of that token and
// also reports how many namespaces it created and opened.
//   base_library_probe NAME [TOKEN]
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/win/base_library.h"
#include "base/win/scoped_handle.h"
#include "fake_namespace.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: base_library_probe NAME [TOKEN]\n");
    return 2;
  }
  char name[256] = {};
  if (!::WideCharToMultiByte(CP_ACP, 0, argv[1], -1, name, sizeof name, nullptr, nullptr)) return 2;
  const bool fake = argc == 3;
  if (fake) {
    fake_namespace::Reset(argv[2]);
    SetNamespaceFunctionsForTesting(&fake_namespace::Functions());
  }

  (void)StartBaseLibrary();
  char made[512] = {};
  const ResultCode result = MakeMutexName(name, made, sizeof made);
  std::printf("result=%08lX\n", static_cast<unsigned long>(result));
  std::printf("name=%s\n", made);
  const ScopedHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, made));
  std::printf("mutex=%s\n", mutex ? "open" : "missing");
  if (fake) {
    std::printf("created=%d\n", fake_namespace::Seen().namespacesCreated);
    std::printf("opened=%d\n", fake_namespace::Seen().namespacesOpened);
  }
  const int32_t stopped = StopBaseLibrary();
  std::fflush(stdout);
  return stopped == 0 ? 0 : 1;
}
