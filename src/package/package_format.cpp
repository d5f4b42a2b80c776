#include "package/package_format.h"

#include <cstring>

#include "base/ascii.h"

namespace {

bool IsUnsafe(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return true;
  for (wchar_t c : name) {
    if (c < 0x20 || c == 0x7F || c == L'\\' || c == L'/' || c == L':') return true;
  }
  return false;
}

// The first `length` characters of `text` are `device`, ignoring ASCII case.
bool PrefixNamesDevice(const wchar_t* text, size_t length, const char* device) {
  if (length != std::strlen(device)) return false;
  for (size_t i = 0; i < length; ++i) {
    if (AsciiToLower(text[i]) != static_cast<wchar_t>(AsciiToLower(device[i]))) return false;
  }
  return true;
}

bool IsPortNumber(wchar_t c) {
  return (c >= L'1' && c <= L'9') || c == L'\u00b9' || c == L'\u00b2' || c == L'\u00b3';
}

// Windows looks up the part before the first point, trailing spaces cut, in
// its device names: "nul.txt", "CON.tar.gz" and "aux .h" all open a device.
bool IsDeviceName(const std::wstring& name) {
  size_t length = name.find(L'.');
  if (length == std::wstring::npos) length = name.size();
  while (length > 0 && name[length - 1] == L' ') --length;
  const wchar_t* base = name.c_str();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (PrefixNamesDevice(base, length, device)) return true;
  }
  return length == 4 &&
         (PrefixNamesDevice(base, 3, "COM") || PrefixNamesDevice(base, 3, "LPT")) &&
         IsPortNumber(base[3]);
}

}  // namespace

EntryNameFault CheckEntryName(const std::wstring& name) {
  if (IsUnsafe(name)) return EntryNameFault::kUnsafe;
  // Windows drops a name's last points and spaces, so "a." would be
  // written to "a", and two entries could fold into one file.
  if (name.back() == L'.' || name.back() == L' ' || IsDeviceName(name)) {
    return EntryNameFault::kReservedOnWindows;
  }
  return EntryNameFault::kNone;
}
