// Code-page conversions through iconv, for hosts without the Win32 converter.
#include <errno.h>
#include <iconv.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "base/codepage.h"
#include "base/scoped_resource.h"

namespace {

// What kCodePageAnsi resolves to, starting at kCodePageGbk; atomic because SetAnsiCodePage may
// store while converters load.
std::atomic<uint32_t> gAnsiCodePage{kCodePageGbk};

struct IconvTraits {
  using Type = iconv_t;
  // iconv_open reports failure as (iconv_t)-1, so that value marks an empty wrapper that is never
  // closed.
  static Type Invalid() { return reinterpret_cast<iconv_t>(-1); }
  static void Close(Type cd) { iconv_close(cd); }
};
using ScopedIconv = ScopedResource<IconvTraits>;

// The iconv name of a Windows code page.
bool IconvName(uint32_t codePage, char* name, size_t size) {
  if (codePage == kCodePageAnsi) codePage = gAnsiCodePage.load();
  switch (codePage) {
    case kCodePageUtf8: std::snprintf(name, size, "UTF-8"); return true;
    case 54936: std::snprintf(name, size, "GB18030"); return true;
    case 20127: std::snprintf(name, size, "ASCII"); return true;
    case 28591: std::snprintf(name, size, "ISO-8859-1"); return true;
    default:
      if (codePage == 0 || codePage > 65535) return false;
      // Any other page up to 65535 becomes "CP<number>", e.g. 936 gives "CP936"; iconv_open
      // decides whether it knows that name.
      std::snprintf(name, size, "CP%u", static_cast<unsigned>(codePage));
      return true;
  }
}

ScopedIconv OpenConverter(const char* to, uint32_t codePageFrom, bool fromWide) {
  char name[32];
  if (!IconvName(codePageFrom, name, sizeof name)) return ScopedIconv();
  // iconv_open takes the target first, so from wide the code page is the target and "WCHAR_T" the
  // source; a failed open yields an empty wrapper.
  return ScopedIconv(fromWide ? iconv_open(name, to) : iconv_open(to, name));
}

}  // namespace

uint32_t AnsiCodePage() { return gAnsiCodePage.load(); }

bool SetAnsiCodePage(uint32_t codePage) {
  if (codePage == kCodePageAnsi) return false;
  gAnsiCodePage.store(codePage);
  return true;
}

bool MultiByteToWide(uint32_t codePage, const char* text, size_t length, std::wstring* out) {
  out->clear();
  if (!text || length == 0) return true;
  ScopedIconv cd = OpenConverter("WCHAR_T", codePage, /*fromWide=*/false);
  if (!cd) return false;
  try {
    // No code page produces more characters than bytes.
    std::wstring wide(length + 1, L'\0');
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char* outPtr = reinterpret_cast<char*>(&wide[0]);
    size_t outLeft = wide.size() * sizeof(wchar_t);
    // The second call, with no input, flushes pending shift state; either one failing, e.g. on
    // bytes invalid in the code page, rejects the whole text.
    if (iconv(cd.Get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return false;
    }
    // outLeft counts unused bytes: with a 4-byte wchar_t, 3 input bytes give a 4-character buffer,
    // and writing 3 characters leaves 4 bytes, so the string shrinks to 3.
    wide.resize(wide.size() - outLeft / sizeof(wchar_t));
    out->swap(wide);
    return true;
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
}

bool WideToMultiByte(uint32_t codePage, const wchar_t* text, size_t length, std::string* out) {
  out->clear();
  if (!text || length == 0) return true;
  ScopedIconv cd = OpenConverter("WCHAR_T", codePage, /*fromWide=*/true);
  if (!cd) return false;
  try {
    std::string narrow;
    char buffer[256];
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
    size_t inLeft = length * sizeof(wchar_t);
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t done = iconv(cd.Get(), &in, &inLeft, &outPtr, &outLeft);
      narrow.append(buffer, outPtr - buffer);
      if (done != static_cast<size_t>(-1)) continue;
      // E2BIG only means the 256-byte chunk filled; its bytes are already appended, so the loop
      // goes on with a fresh chunk.
      if (errno == E2BIG) continue;
      // Not representable here (or an unpaired surrogate): stand in "?"
      // for the one character, as the system converter does.
      narrow.push_back('?');
      in += sizeof(wchar_t);
      inLeft -= sizeof(wchar_t);
      // Resets the conversion state so the skipped character leaves no partial shift behind.
      iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // Writes any closing shift sequence the code page needs after the last character.
    iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft);
    narrow.append(buffer, outPtr - buffer);
    out->swap(narrow);
    return true;
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
}
