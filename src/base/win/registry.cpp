#include "base/win/registry.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"
#include "base/win/system_info.h"

namespace {

constexpr REGSAM kAccessWrite = 0xF003F;  // KEY_ALL_ACCESS
constexpr REGSAM kAccessRead = 0x20019;   // KEY_READ
constexpr DWORD kReadBufferBytes = 8192;
constexpr DWORD kMaxKeyNameChars = 260;

ResultCode OpenKey(HKEY root, const wchar_t* path, REGSAM access, ScopedRegKey* key) {
  return static_cast<ResultCode>(::RegOpenKeyExW(root, path, 0, access, key->Receive()));
}

// Opens the key, creating it when it cannot be opened.
ResultCode OpenOrCreateKey(HKEY root, const std::wstring& path, REGSAM access) {
  ScopedRegKey key;
  if (OpenKey(root, path.c_str(), access, &key) == ERROR_SUCCESS) return kOk;
  return static_cast<ResultCode>(::RegCreateKeyExW(root, path.c_str(), 0, nullptr,
                                                   REG_OPTION_NON_VOLATILE, access, nullptr,
                                                   key.Receive(), nullptr));
}

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
using NtDeleteKeyFn = LONG(NTAPI*)(HANDLE);
using RtlNtStatusToDosErrorFn = ULONG(NTAPI*)(LONG);

template <typename Function>
Function NtFunction(const char* name) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<Function>(
                     reinterpret_cast<void*>(::GetProcAddress(ntdll, name)))
               : nullptr;
}

// Deletes the key an open handle names. The registry functions delete by
// name, and a name that ends in a symbolic link names the link's target;
// only the system's own call deletes a link opened as itself.
ResultCode DeleteOpenKey(HKEY key) {
  const auto deleteKey = NtFunction<NtDeleteKeyFn>("NtDeleteKey");
  const auto toError = NtFunction<RtlNtStatusToDosErrorFn>("RtlNtStatusToDosError");
  if (!deleteKey || !toError) return LastErrorOrFailure();
  const LONG status = deleteKey(key);
  if (status == 0) return kOk;
  const ResultCode error = toError(status);
  return error != ERROR_SUCCESS ? error : kErrGeneral;
}

// Opens `subKey` as itself, never as what it leads to; `link` receives it
// when it is a symbolic link. The open's failure is returned (2 when there
// is no such key).
ResultCode OpenIfLink(HKEY root, const wchar_t* subKey, REGSAM view, ScopedRegKey* link) {
  ScopedRegKey key;
  const ResultCode opened = static_cast<ResultCode>(::RegOpenKeyExW(
      root, subKey, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | DELETE | view, key.Receive()));
  if (opened != kOk) return opened;
  DWORD type = REG_NONE;
  if (::RegQueryValueExW(key.Get(), L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
          ERROR_SUCCESS &&
      type == REG_LINK)
    link->Reset(key.Release());
  return kOk;
}

}  // namespace

REGSAM RegAccessMask(bool write, bool use64) {
  REGSAM access = write ? kAccessWrite : kAccessRead;
  if (Is64BitWindows()) access |= use64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
  return access;
}

HKEY ParseRootKeyName(const wchar_t* name) {
  struct RootName {
    const wchar_t* name;
    HKEY key;
  };
  static const RootName kRoots[] = {
      {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {L"HKEY_USERS", HKEY_USERS},
      {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  if (!name) return nullptr;
  for (const RootName& root : kRoots) {
    if (std::wcscmp(name, root.name) == 0) return root.key;
  }
  return nullptr;
}

ResultCode WriteRegValue(const RegValueRef& ref, DWORD type, const BYTE* data, DWORD byteCount) {
  const REGSAM access = RegAccessMask(true, ref.use64);
  const std::wstring subKey = ref.subKey ? ref.subKey : L"";
  ScopedRegKey key;
  // A key that opens has every prefix already (the usual case from the
  // second value of a key on).
  if (subKey.empty() || subKey[0] == L'\\' ||
      OpenKey(ref.root, subKey.c_str(), access, &key) != kOk) {
    // Each prefix ending before a backslash, then the whole path.
    for (size_t slash = subKey.find(L'\\'); slash != std::wstring::npos;
         slash = subKey.find(L'\\', slash + 1)) {
      if (slash == 0) return kErrGeneral;
      const ResultCode result = OpenOrCreateKey(ref.root, subKey.substr(0, slash), access);
      if (result != kOk) return result;
    }
    const ResultCode created = OpenOrCreateKey(ref.root, subKey, access);
    if (created != kOk) return created;
    const ResultCode opened = OpenKey(ref.root, subKey.c_str(), access, &key);
    if (opened != kOk) return opened;
  }
  return static_cast<ResultCode>(
      ::RegSetValueExW(key.Get(), ref.valueName, 0, type, data, byteCount));
}

ResultCode ReadRegString(const RegValueRef* ref, wchar_t* buffer, uint32_t* count) {
  if (!ref || !count) return kErrInvalidArg;
  ScopedRegKey key;
  const ResultCode opened = OpenKey(ref->root, ref->subKey, RegAccessMask(false, ref->use64), &key);
  if (opened != kOk) return opened;
  BYTE data[kReadBufferBytes];
  DWORD bytes = sizeof data;
  const LONG read = ::RegQueryValueExW(key.Get(), ref->valueName, nullptr, nullptr, data, &bytes);
  if (read != ERROR_SUCCESS) return static_cast<ResultCode>(read);
  const uint32_t characters = bytes / sizeof(wchar_t);
  const uint32_t needed = bytes ? characters + 1 : 0;
  if (!buffer) {
    *count = needed;
    return kOk;
  }
  if (*count < needed) {
    *count = needed;
    return kErrBufferTooSmall;
  }
  std::memset(buffer, 0, *count * sizeof(wchar_t));
  std::memcpy(buffer, data, characters * sizeof(wchar_t));
  *count = needed;
  return kOk;
}

ResultCode ReadRegDword(const RegValueRef* ref, DWORD* out) {
  if (!ref || !out) return kErrInvalidArg;
  ScopedRegKey key;
  const ResultCode opened = OpenKey(ref->root, ref->subKey, RegAccessMask(false, ref->use64), &key);
  if (opened != kOk) return opened;
  DWORD bytes = sizeof *out;
  return static_cast<ResultCode>(::RegQueryValueExW(key.Get(), ref->valueName, nullptr, nullptr,
                                                    reinterpret_cast<BYTE*>(out), &bytes));
}

ResultCode DeleteRegValue(const RegValueRef& ref) {
  if (!ref.valueName || !*ref.valueName) return kErrInvalidArg;
  ScopedRegKey key;
  const ResultCode opened = OpenKey(ref.root, ref.subKey, RegAccessMask(true, ref.use64), &key);
  if (opened != kOk) return opened;
  return static_cast<ResultCode>(::RegDeleteValueW(key.Get(), ref.valueName));
}

ResultCode DeleteRegKey(HKEY root, const wchar_t* subKey, bool use64) {
  return DeleteRegKey(root, subKey, use64, ::GetProcAddress);
}

ResultCode DeleteRegKey(HKEY root, const wchar_t* subKey, bool use64, ProcedureLookup lookUp) {
  if (!Is64BitWindows()) return static_cast<ResultCode>(::RegDeleteKeyW(root, subKey));
  // Looked up in the module already loaded (it serves the other registry
  // calls), through `lookUp` so that a failing lookup can be shown.
  const HMODULE advapi = ::GetModuleHandleW(L"advapi32");
  const auto deleteKeyEx =
      advapi ? reinterpret_cast<RegDeleteKeyExFn>(
                   reinterpret_cast<void*>(lookUp(advapi, "RegDeleteKeyExW")))
             : nullptr;
  if (!deleteKeyEx) return LastErrorOrFailure();
  return static_cast<ResultCode>(
      deleteKeyEx(root, subKey, kAccessWrite | (use64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY), 0));
}

// The child paths are built in a growing string: a fixed buffer would cut a
// deep path into the name of another key and delete that one instead. A
// symbolic link is deleted as the link: the deletion by name would follow
// it and delete whatever it leads to, outside the tree.
ResultCode DeleteRegKeyTree(HKEY root, const wchar_t* subKey, bool use64) {
  if (!subKey || !*subKey) return kErrInvalidArg;
  const REGSAM access = RegAccessMask(true, use64);
  ScopedRegKey link;
  const ResultCode looked =
      OpenIfLink(root, subKey, access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY), &link);
  if (looked != kOk) return looked;
  if (link) return DeleteOpenKey(link.Get());
  if (DeleteRegKey(root, subKey, use64) == kOk) return kOk;

  ScopedRegKey key;
  const ResultCode opened = OpenKey(root, subKey, access, &key);
  if (opened != kOk) return opened;

  std::wstring childPath = subKey;
  if (childPath.back() != L'\\') childPath.push_back(L'\\');
  const size_t parentLength = childPath.size();
  for (;;) {
    wchar_t name[kMaxKeyNameChars];
    DWORD nameChars = kMaxKeyNameChars;
    if (::RegEnumKeyExW(key.Get(), 0, name, &nameChars, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    childPath.resize(parentLength);
    childPath.append(name, nameChars);
    if (DeleteRegKeyTree(root, childPath.c_str(), use64) != kOk) break;
    if (OpenKey(root, subKey, access, &key) != kOk) break;
  }
  key.Reset();
  return DeleteRegKey(root, subKey, use64);
}
