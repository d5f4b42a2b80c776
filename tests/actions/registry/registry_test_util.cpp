/*
 * Inspects and shapes the registry directly through the Win32 registry API and two ntdll
 * functions, apart from the layer under test. A link is made by opening its target, reading the
 * target's native name through NtQueryKey, and storing that name as the REG_LINK value of a key
 * created with REG_OPTION_CREATE_LINK. Links are opened as themselves with REG_OPTION_OPEN_LINK
 * and deleted with NtDeleteKey. TestKey builds paths below Software\SetupTests and deletes its
 * subtree from both views of HKCU and HKLM when it is destroyed.
 */
#include "registry_test_util.h"

#include "base/win/scoped_handle.h"

namespace registry_test {

namespace {

const wchar_t kTestsKey[] = L"Software\\SetupTests";
constexpr int kKeyNameInformation = 3;

template <typename Function>
Function NtFunction(const char* name) {
  // Returns null when ntdll has no such export; every caller checks before calling.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), name)));
}

// The key's name in the system's own namespace ("\REGISTRY\USER\..."), which is
// what a link holds.
std::wstring NativeName(HKEY key) {
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto queryKey = NtFunction<NtQueryKeyFn>("NtQueryKey");
  // A ULONG array keeps the buffer aligned for the reply's leading length field, with the name's
  // characters following that field.
  ULONG information[1024] = {};
  ULONG size = 0;
  // Any failure, including a name too long for the buffer, gives an empty string, which makes
  // CreateLinkKey return false.
  if (!queryKey || queryKey(key, kKeyNameInformation, information, sizeof information, &size) != 0)
    return {};
  // information[0] holds the name's length in bytes, so it is divided by the character size.
  return std::wstring(reinterpret_cast<const wchar_t*>(information + 1),
                      information[0] / sizeof(wchar_t));
}

}  // namespace

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view) {
  ScopedRegKey key;
  return ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) == ERROR_SUCCESS;
}

bool CreateLinkKey(HKEY root, const std::wstring& path, const std::wstring& target) {
  ScopedRegKey targetKey, parent, link;
  if (::RegOpenKeyExW(root, target.c_str(), 0, KEY_READ, targetKey.Receive()) != ERROR_SUCCESS)
    return false;
  const std::wstring native = NativeName(targetKey.Get());
  const size_t slash = path.rfind(L'\\');
  // The parent is opened separately and only the last name is created below it, so a path without
  // a backslash is refused.
  if (native.empty() || slash == std::wstring::npos ||
      ::RegOpenKeyExW(root, path.substr(0, slash).c_str(), 0, KEY_CREATE_SUB_KEY,
                      parent.Receive()) != ERROR_SUCCESS)
    return false;
  if (::RegCreateKeyExW(parent.Get(), path.c_str() + slash + 1, 0, nullptr,
                        REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr,
                        link.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  // The link's text is stored without a terminator.
  return ::RegSetValueExW(link.Get(), L"SymbolicLinkValue", 0, REG_LINK,
                          reinterpret_cast<const BYTE*>(native.data()),
                          static_cast<DWORD>(native.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool KeyOrLinkExists(HKEY root, const std::wstring& path) {
  ScopedRegKey key;
  // REG_OPTION_OPEN_LINK opens a link key itself instead of following it to its target.
  return ::RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, key.Receive()) ==
         ERROR_SUCCESS;
}

bool DeleteLinkKey(HKEY root, const std::wstring& path) {
  using NtDeleteKeyFn = LONG(NTAPI*)(HANDLE);
  const auto deleteKey = NtFunction<NtDeleteKeyFn>("NtDeleteKey");
  ScopedRegKey key;
  // Each step must succeed in turn; if any fails the result is false and the key may still exist.
  return deleteKey &&
         ::RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, key.Receive()) ==
             ERROR_SUCCESS &&
         deleteKey(key.Get()) == 0;
}

bool RawValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD* type,
              std::vector<BYTE>* bytes, REGSAM view) {
  ScopedRegKey key;
  if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) != ERROR_SUCCESS)
    return false;
  DWORD size = 0;
  // The first query only learns the size; the second reads into a buffer of exactly that size.
  if (::RegQueryValueExW(key.Get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  bytes->resize(size);
  return ::RegQueryValueExW(key.Get(), name, nullptr, type, bytes->data(), &size) == ERROR_SUCCESS;
}

TestKey::~TestKey() {
  // Visits all four view and root pairs; a pair without Software\SetupTests is skipped, and
  // deletion failures are ignored.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      ScopedRegKey parent;
      if (::RegOpenKeyExW(root, kTestsKey, 0, KEY_ALL_ACCESS | view, parent.Receive()) ==
          ERROR_SUCCESS) {
        ::RegDeleteTreeW(parent.Get(), name_.c_str());
      }
    }
  }
}

std::wstring TestKey::Path(const std::wstring& tail) const {
  std::wstring path = std::wstring(kTestsKey) + L"\\" + name_;
  // An empty tail gives the test key itself, with no trailing backslash.
  if (!tail.empty()) path += L"\\" + tail;
  return path;
}

}  // namespace registry_test
