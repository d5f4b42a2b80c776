/*
 * Keeps the wide form as the text itself: each change edits wide_, and Rebuild then derives the
 * ANSI and narrow forms from it. Every failure goes through Fail, which empties all three forms.
 * Null or empty input clears the string and counts as success.
 */
#include "base/dual_string.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "base/c_format.h"

CDualString::CDualString(const char* text, uint32_t sourceCodePage, uint32_t narrowCodePage) {
  Assign(text, sourceCodePage, narrowCodePage);
}

CDualString::CDualString(const wchar_t* text) { Assign(text); }

CDualString::CDualString(const std::wstring& text) { Assign(text.data(), text.size()); }

CDualString::CDualString(int32_t value) {
  // 16 bytes hold any int32_t in "%d", the longest being 11 characters ("-2147483648") plus the
  // terminator.
  char digits[16];
  FormatText(digits, sizeof digits, "%d", static_cast<int>(value));
  Assign(digits, kCodePageUtf8, kCodePageUtf8);
}

bool CDualString::Assign(const char* text, uint32_t sourceCodePage, uint32_t narrowCodePage) {
  return Assign(text, text ? std::strlen(text) : 0, sourceCodePage, narrowCodePage);
}

bool CDualString::Assign(const char* text, size_t length, uint32_t sourceCodePage,
                         uint32_t narrowCodePage) {
  // Set before anything else, so the chosen code page sticks even when the new text is empty.
  narrowCodePage_ = narrowCodePage;
  if (!text || length == 0) {
    Clear();
    return true;
  }
  std::wstring wide;
  // Strict decoding: invalid bytes drop the old text as well, leaving the string empty.
  if (!MultiByteToWide(sourceCodePage, text, length, &wide)) return Fail();
  wide_.swap(wide);
  return Rebuild();
}

bool CDualString::Assign(const wchar_t* text) {
  return Assign(text, text ? std::wcslen(text) : 0);
}

bool CDualString::Assign(const wchar_t* text, size_t length) {
  if (!text || length == 0) {
    Clear();
    return true;
  }
  try {
    wide_.assign(text, length);
  } catch (const std::bad_alloc&) {
    return Fail();
  }
  return Rebuild();
}

bool CDualString::Append(const char* text, uint32_t sourceCodePage) {
  if (!text || !*text) return true;
  std::wstring wide;
  if (!MultiByteToWide(sourceCodePage, text, std::strlen(text), &wide)) return Fail();
  return Append(wide.c_str());
}

bool CDualString::Append(const wchar_t* text) {
  if (!text || !*text) return true;
  try {
    wide_.append(text);
  } catch (const std::bad_alloc&) {
    return Fail();
  }
  return Rebuild();
}

bool CDualString::Append(const CDualString& other) {
  if (other.IsEmpty()) return true;
  // Appending the string to itself goes through a copy, so the source is not the buffer being
  // grown.
  if (&other == this) {
    const std::wstring copy = wide_;
    return Append(copy.c_str());
  }
  return Append(other.Wide());
}

int CDualString::SetNarrowCodePage(uint32_t codePage) {
  if (IsEmpty()) return 0;
  // The same code page needs no rebuild.
  if (codePage == narrowCodePage_) return 1;
  narrowCodePage_ = codePage;
  return Rebuild() ? 1 : 0;
}

void CDualString::Replace(const wchar_t* from, const wchar_t* to) {
  if (IsEmpty() || !from || !*from) return;
  const size_t fromLength = std::wcslen(from);
  const std::wstring replacement = to ? to : L"";
  std::wstring result;
  size_t start = 0;
  bool changed = false;
  try {
    // Each search resumes after the previous match, so inserted text is never searched again:
    // replacing L"a" by L"aa" in L"aa" gives L"aaaa".
    for (size_t hit; (hit = wide_.find(from, start, fromLength)) != std::wstring::npos;) {
      result.append(wide_, start, hit - start).append(replacement);
      start = hit + fromLength;
      changed = true;
    }
    if (!changed) return;
    result.append(wide_, start, std::wstring::npos);
  } catch (const std::bad_alloc&) {
    Fail();
    return;
  }
  wide_.swap(result);
  // Replacing everything by "" leaves an empty wide form, which clears the other two forms as
  // well.
  if (wide_.empty()) {
    Clear();
    return;
  }
  Rebuild();
}

void CDualString::Clear() {
  wide_.clear();
  ansi_.clear();
  narrow_.clear();
}

bool CDualString::Rebuild() {
  if (wide_.empty()) {
    Clear();
    return true;
  }
  // Both 8-bit forms come from the wide form; if either conversion fails, the whole string is
  // emptied.
  if (!WideToMultiByte(kCodePageAnsi, wide_.data(), wide_.size(), &ansi_) ||
      !WideToMultiByte(narrowCodePage_, wide_.data(), wide_.size(), &narrow_)) {
    return Fail();
  }
  return true;
}

bool CDualString::Fail() {
  Clear();
  return false;
}
