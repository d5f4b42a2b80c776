// Text conversions between wide text and 8-bit code pages.
//
// The wide form is UTF-16 on Windows. On other hosts wchar_t is 32 bits wide
// and holds UTF-32; code that counts characters must not rely on either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kCodePageAnsi = 0;       // the system's ANSI code page
constexpr uint32_t kCodePageGbk = 936;      // Simplified Chinese (GBK)
constexpr uint32_t kCodePageLatin1 = 1252;  // Western European
constexpr uint32_t kCodePageUtf8 = 65001;

// The ANSI code page in force: GetACP() on Windows; elsewhere a setting that
// defaults to 936 and can be changed with SetAnsiCodePage.
uint32_t AnsiCodePage();

// Only meaningful off Windows, where there is no system ANSI code page.
// Answers false (and changes nothing) on Windows or for code page 0.
bool SetAnsiCodePage(uint32_t codePage);

// Decodes `length` bytes of `text` (code page 0 = ANSI). Strict: bytes that
// are not valid in the code page fail the conversion. On failure `out` is
// emptied and false is answered.
bool MultiByteToWide(uint32_t codePage, const char* text, size_t length, std::wstring* out);

// Encodes wide text. Characters the code page cannot represent become "?",
// as the system converter does; only an unknown code page (or no memory)
// fails, emptying `out`.
bool WideToMultiByte(uint32_t codePage, const wchar_t* text, size_t length, std::string* out);

// UTF-8 forms for tools, tests and host file names: empty when the text has
// no such form.
inline std::string ToUtf8(const std::wstring& wide) {
  std::string utf8;
  return WideToMultiByte(kCodePageUtf8, wide.data(), wide.size(), &utf8) ? utf8 : std::string();
}

inline std::wstring FromUtf8(const std::string& utf8) {
  std::wstring wide;
  return MultiByteToWide(kCodePageUtf8, utf8.data(), utf8.size(), &wide) ? wide : std::wstring();
}
