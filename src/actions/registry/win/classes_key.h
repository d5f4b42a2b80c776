// Whether a registry action's key lies where the shell reads file
// associations and COM classes: HKEY_CLASSES_ROOT, or a "Classes" key (the
// machine's and a user's Software\Classes, a user hive's "<sid>_Classes").
#pragma once

#include <cwchar>

#include "base/ascii.h"
#include "base/dual_string.h"

inline bool NamesClassesKey(const CDualString& root, const CDualString& subKey) {
  if (AsciiEqualsIgnoreCase(root.Wide(), L"HKEY_CLASSES_ROOT")) return true;
  const wchar_t* name = subKey.Wide();
  static constexpr wchar_t kClasses[] = L"classes";
  constexpr size_t kLength = 7;
  while (name && *name) {
    const wchar_t* end = std::wcschr(name, L'\\');
    const size_t length = end ? static_cast<size_t>(end - name) : std::wcslen(name);
    if (length >= kLength) {
      const wchar_t* tail = name + length - kLength;
      bool same = true;
      for (size_t i = 0; i < kLength && same; ++i) same = AsciiToLower(tail[i]) == kClasses[i];
      if (same && (length == kLength || tail[-1] == L'_')) return true;
    }
    name = end ? end + 1 : nullptr;
  }
  return false;
}
