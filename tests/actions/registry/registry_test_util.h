// Looking at the registry behind the registry layer's back, and a key of the
// test's own that is removed from both views afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace registry_test {

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view = 0);

// Symbolic links between keys of the default view. `path`'s parent must
// exist; the link leads to the key `target`, which must exist too.
bool CreateLinkKey(HKEY root, const std::wstring& path, const std::wstring& target);
// Whether the key exists, a link counting as itself, not as its target.
bool KeyOrLinkExists(HKEY root, const std::wstring& path);
// Deletes a link itself (or a key without subkeys).
bool DeleteLinkKey(HKEY root, const std::wstring& path);

// The stored type and bytes of a value, as the system keeps them.
bool RawValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD* type,
              std::vector<BYTE>* bytes, REGSAM view = 0);

// "Software\SetupTests\<name>" under HKCU and HKLM, in both views, is deleted
// with everything below it when the object goes away.
class TestKey {
 public:
  explicit TestKey(const std::wstring& name) : name_(name) {}
  ~TestKey();
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  const std::wstring& Name() const { return name_; }
  // "Software\SetupTests\<name>\tail" (or without "\tail" when empty).
  std::wstring Path(const std::wstring& tail) const;

 private:
  std::wstring name_;
};

}  // namespace registry_test
