#include "registry_test_util.h"

#include "base/win/scoped_handle.h"

namespace registry_test {

namespace {
const wchar_t kTestsKey[] = L"Software\\SetupTests";
}

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view) {
  ScopedRegKey key;
  return ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) == ERROR_SUCCESS;
}

bool RawValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD* type,
              std::vector<BYTE>* bytes, REGSAM view) {
  ScopedRegKey key;
  if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) != ERROR_SUCCESS)
    return false;
  DWORD size = 0;
  if (::RegQueryValueExW(key.Get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  bytes->resize(size);
  return ::RegQueryValueExW(key.Get(), name, nullptr, type, bytes->data(), &size) == ERROR_SUCCESS;
}

TestKey::~TestKey() {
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
  if (!tail.empty()) path += L"\\" + tail;
  return path;
}

}  // namespace registry_test
