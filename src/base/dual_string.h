// CDualString: one text kept in three forms at once.
//
//  - the wide form (the text Windows calls take),
//  - the ANSI form (the system ANSI code page),
//  - the narrow form, in a code page of the owner's choice (UTF-8 unless
//    chosen otherwise), used for XML text and file contents.
//
// The three forms always hold the same text, or are all empty. Any change
// (assign, append, replace) rebuilds all three; a conversion that fails
// leaves the whole string empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/codepage.h"

class CDualString {
 public:
  CDualString() = default;
  // 8-bit text in `sourceCodePage` (0 = ANSI), narrow form in `narrowCodePage`.
  CDualString(const char* text, uint32_t sourceCodePage, uint32_t narrowCodePage = kCodePageUtf8);
  explicit CDualString(const wchar_t* text);
  explicit CDualString(const std::wstring& text);
  explicit CDualString(int32_t value);  // "%d"

  CDualString(const CDualString&) = default;
  CDualString& operator=(const CDualString&) = default;
  CDualString(CDualString&&) noexcept = default;
  CDualString& operator=(CDualString&&) noexcept = default;

  // Each answers true when the string holds the new text, false when the
  // conversion failed (the string is then empty).
  bool Assign(const char* text, uint32_t sourceCodePage, uint32_t narrowCodePage = kCodePageUtf8);
  bool Assign(const char* text, size_t length, uint32_t sourceCodePage, uint32_t narrowCodePage);
  bool Assign(const wchar_t* text);  // keeps the narrow code page
  bool Assign(const wchar_t* text, size_t length);

  // Appending an empty text changes nothing and answers true.
  bool Append(const char* text, uint32_t sourceCodePage);
  bool Append(const wchar_t* text);
  bool Append(const CDualString& other);

  // 1 when the narrow form is now in `codePage` (or already was), 0 when the
  // text is empty or the conversion fails (the string is then empty).
  int SetNarrowCodePage(uint32_t codePage);

  // Replaces every occurrence of `from` by `to` (on the wide form).
  void Replace(const wchar_t* from, const wchar_t* to);

  void Clear();

  bool IsEmpty() const { return wide_.empty(); }
  // The forms, never null: an empty string reads as "".
  const wchar_t* Wide() const { return wide_.c_str(); }
  const char* Ansi() const { return ansi_.c_str(); }
  const char* Narrow() const { return narrow_.c_str(); }
  size_t WideLength() const { return wide_.size(); }
  size_t AnsiLength() const { return ansi_.size(); }
  size_t NarrowLength() const { return narrow_.size(); }
  const std::wstring& WideString() const { return wide_; }
  uint32_t NarrowCodePage() const { return narrowCodePage_; }

  bool operator==(const CDualString& other) const { return wide_ == other.wide_; }
  bool operator!=(const CDualString& other) const { return wide_ != other.wide_; }

 private:
  // Rebuilds the ANSI and narrow forms from the wide form.
  bool Rebuild();
  bool Fail();

  std::wstring wide_;
  std::string ansi_;
  std::string narrow_;
  uint32_t narrowCodePage_ = kCodePageUtf8;
};
