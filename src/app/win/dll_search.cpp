#include "app/win/dll_search.h"

#include <delayimp.h>

#include "base/text_buffer.h"
#include "base/win/system_functions.h"

DllSearch RestrictDllSearchWith(SetDefaultDllDirectoriesFunction setDefaultDllDirectories,
                                SetDllDirectoryFunction setDllDirectory) {
  if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return DllSearch::kSystemDirectoryOnly;
  }
  // The application directory stays first in this order; the delay-loaded
  // DLLs are safe anyway, as they load by full path.
  if (setDllDirectory && setDllDirectory(L"")) return DllSearch::kCurrentDirectoryRemoved;
  return DllSearch::kUnchanged;
}

DllSearch RestrictDllSearch() {
  // Windows 7 has SetDefaultDllDirectories only with KB2533623: looked up,
  // never imported, or setup would not start there at all.
  return RestrictDllSearchWith(
      LookUpSystemFunction<SetDefaultDllDirectoriesFunction>(L"kernel32", "SetDefaultDllDirectories"),
      ::SetDllDirectoryW);
}

bool SystemDllPath(const char* name, wchar_t* path, size_t capacity) {
  if (!name || !*name || !path || capacity == 0) return false;
  wchar_t wideName[kPathChars];
  size_t length = 0;
  for (; name[length]; ++length) {
    const unsigned char c = static_cast<unsigned char>(name[length]);
    if (c < 0x20 || c >= 0x80 || c == '\\' || c == '/' || c == ':' || length + 1 >= kPathChars) {
      return false;
    }
    wideName[length] = c;
  }
  wideName[length] = 0;
  if (wideName[0] == L'.' && (length == 1 || (length == 2 && wideName[1] == L'.'))) return false;

  const UINT limit = static_cast<UINT>(capacity);
  // Answers 0 on 32-bit Windows, where the system directory is the 32-bit one.
  UINT directoryLength = ::GetSystemWow64DirectoryW(path, limit);
  if (directoryLength == 0) directoryLength = ::GetSystemDirectoryW(path, limit);
  if (directoryLength == 0 || directoryLength >= limit) return false;
  return BoundedAppend(path, capacity, L"\\") == kOk &&
         BoundedAppend(path, capacity, wideName) == kOk;
}

HMODULE LoadSystemDll(const char* name) {
  wchar_t path[kPathChars];
  if (!SystemDllPath(name, path, kPathChars)) return nullptr;
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool IsSideBySideDll(const char* name) {
  wchar_t wideName[kPathChars];
  if (!name || ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wideName,
                                     static_cast<int>(kPathChars)) == 0) {
    return false;
  }
  ACTCTX_SECTION_KEYED_DATA data = {};
  data.cbSize = sizeof data;
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                    wideName, &data) != FALSE;
}

namespace {

// The delay-load helper asks before it loads a DLL by name; a module given
// here is used instead, and belongs to the helper from then on. A DLL that
// the manifest redirects (common controls 6) must load by name: only then
// does the loader take it from WinSxS, before any directory is searched,
// where a load by full path would give the system directory's older version.
FARPROC WINAPI LoadDelayedDll(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !info || IsSideBySideDll(info->szDll)) {
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(LoadSystemDll(info->szDll));
}

}  // namespace

PfnDliHook __pfnDliNotifyHook2 = LoadDelayedDll;
