/*
 * Reads an installed product's DisplayVersion from its uninstall entry under HKEY_LOCAL_MACHINE,
 * whose key is built from the product code, and parses it into four version parts.
 */
#include <windows.h>

#include "base/text_buffer.h"
#include "base/version_numbers.h"
#include "base/win/registry.h"
#include "engine/installed_record.h"

namespace {
constexpr uint32_t kVersionChars = 128;
}

ResultCode ReadInstalledVersion(const wchar_t* productCode, VersionParts* out) {
  if (!productCode || !*productCode || !out) return kErrInvalidArg;
  // A code cut to fit would name another product's entry.
  PathBuffer keyPath;
  if (keyPath.Copy(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") != kOk ||
      keyPath.Append(productCode) != kOk)
    return kErrBufferTooSmall;

  RegValueRef ref;
  ref.root = HKEY_LOCAL_MACHINE;
  ref.subKey = keyPath.Get();
  ref.valueName = L"DisplayVersion";
  ref.use64 = false;
  wchar_t version[kVersionChars];
  uint32_t count = kVersionChars;
  // Any read failure is returned as it is, and `out` is left untouched.
  const ResultCode read = ReadRegString(&ref, version, &count);
  if (read != kOk) return read;
  ParseVersionParts(version, out);  // an invalid text leaves four zero parts
  return kOk;
}
