// What setup reads of Firefox's "profiles.ini": where the first profile
// lives. Portable, because the file comes from the user's machine and is
// fuzzed; the file work is in win/firefox_profile.h.
#pragma once

#include <cstddef>
#include <string>

#include "base/result_codes.h"

// The profile value is read as into the platform's profile-string buffer of
// 260 characters: at most 259 characters of it are kept.
constexpr size_t kProfileValueChars = 260;

// The first profile ("[Profile0]") as the file names it.
struct FirefoxProfileEntry {
  std::wstring path;       // the "Path" value, never empty when found
  bool isRelative = true;  // false only for "IsRelative=0"
};

// Reads "Path" and "IsRelative" of the section "Profile0" from the file's
// bytes. Sections and keys are found as the platform's profile-string
// functions find them: names compare ignoring ASCII letter case, the first
// section and the first key of a name count, white space around names and
// values is dropped, and a value wrapped in one pair of matching quotes
// loses them. Firefox writes the file in UTF-8; a value that is not UTF-8 is
// read in the ANSI code page. False when the section, or a non-empty "Path"
// in it, is missing, or the value has no form in either.
[[nodiscard]] bool ReadFirstProfile(const char* bytes, size_t length, FirefoxProfileEntry* entry);

// Appends the profile directory to `buffer` (`capacity` characters, holding
// a terminated text): a relative path below `firefoxFolder`, an absolute
// one (which Firefox writes for a profile outside its folder) as it is.
// Forward slashes become backslashes, because the path goes to programs
// that take it apart. kErrBufferTooSmall when the path was cut at the
// buffer's end, kErrInvalidArg without a buffer.
[[nodiscard]] ResultCode AppendProfilePath(const wchar_t* firefoxFolder,
                                           const FirefoxProfileEntry& entry, wchar_t* buffer,
                                           size_t capacity);
