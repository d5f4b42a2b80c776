/*
 * Reads the first profile's path from a profiles.ini file held in memory, then joins it onto a
 * path buffer. ReadFirstProfile scans line by line with non-owning spans, keeping the first Path
 * and IsRelative values inside the Profile0 section. The path is decoded only after the scan ends.
 */
#include "browser/profiles_ini.h"

#include <cstring>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/text_buffer.h"

namespace {

constexpr char kProfileSection[] = "Profile0";
constexpr char kPathKey[] = "Path";
constexpr char kIsRelativeKey[] = "IsRelative";

// A piece of the file, never owning.
struct Span {
  const char* begin;
  const char* end;

  bool IsEmpty() const { return begin == end; }
  size_t Length() const { return static_cast<size_t>(end - begin); }
};

// The white space the profile-string functions drop around names and
// values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

Span Trim(Span s) {
  while (s.begin < s.end && IsBlank(*s.begin)) ++s.begin;
  while (s.end > s.begin && IsBlank(s.end[-1])) --s.end;
  return s;
}

bool NameIs(Span name, const char* wanted) {
  const size_t length = std::strlen(wanted);
  if (name.Length() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (AsciiToLower(name.begin[i]) != AsciiToLower(wanted[i])) return false;
  }
  return true;
}

const char* FindLast(Span s, char c) {
  for (const char* p = s.end; p > s.begin; --p) {
    if (p[-1] == c) return p - 1;
  }
  return nullptr;
}

// A line's key and value; a line without "=" is a key without a value.
void SplitKeyValue(Span line, Span* key, Span* value) {
  // Only the first '=' splits the line, so a value may contain '=': "Path = a=b" gives key "Path"
  // and value "a=b".
  const char* equals = static_cast<const char*>(std::memchr(line.begin, '=', line.Length()));
  if (!equals) {
    *key = Trim(line);
    *value = Span{line.end, line.end};
    return;
  }
  *key = Trim(Span{line.begin, equals});
  *value = Trim(Span{equals + 1, line.end});
}

Span StripQuotes(Span value) {
  // A pair of quotes is removed only when the same quote opens and closes the value: 'x' gives x,
  // a mixed pair is kept, and a lone quote stays.
  if (value.Length() >= 2 && (*value.begin == '"' || *value.begin == '\'') &&
      value.end[-1] == *value.begin) {
    return Span{value.begin + 1, value.end - 1};
  }
  return value;
}

// The value as text; what follows a zero byte is not part of it, as in a C
// string.
bool DecodeValue(Span value, std::wstring* text) {
  const char* zero = static_cast<const char*>(std::memchr(value.begin, 0, value.Length()));
  if (zero) value.end = zero;
  // The ANSI code page is tried only when the UTF-8 conversion fails.
  if (!MultiByteToWide(kCodePageUtf8, value.begin, value.Length(), text) &&
      !MultiByteToWide(kCodePageAnsi, value.begin, value.Length(), text)) {
    return false;
  }
  if (text->size() >= kProfileValueChars) text->resize(kProfileValueChars - 1);
  return true;
}

}  // namespace

bool ReadFirstProfile(const char* bytes, size_t length, FirefoxProfileEntry* entry) {
  if (!bytes || !entry) return false;
  Span rest{bytes, bytes + length};
  static const char kUtf8Mark[] = "\xEF\xBB\xBF";
  if (length >= 3 && std::memcmp(bytes, kUtf8Mark, 3) == 0) rest.begin += 3;

  bool inProfile = false;
  bool sawPath = false, sawIsRelative = false;
  Span path{nullptr, nullptr}, isRelative{nullptr, nullptr};
  while (rest.begin < rest.end) {
    const char* lineEnd = rest.begin;
    while (lineEnd < rest.end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
    const Span line = Trim(Span{rest.begin, lineEnd});
    // Steps past one '\r' or '\n'; the second half of a "\r\n" pair then reads as an empty line
    // and is skipped.
    rest.begin = lineEnd < rest.end ? lineEnd + 1 : lineEnd;

    if (!line.IsEmpty() && *line.begin == '[') {
      // A line that starts with '[' but has no ']' is no header and is read as a key line.
      const char* close = FindLast(line, ']');
      if (close) {
        // Only the first section of the name counts.
        if (inProfile) break;
        inProfile = NameIs(Trim(Span{line.begin + 1, close}), kProfileSection);
        continue;
      }
    }
    if (!inProfile || line.IsEmpty()) continue;
    Span key, value;
    SplitKeyValue(line, &key, &value);
    if (!sawPath && NameIs(key, kPathKey)) {
      sawPath = true;
      path = StripQuotes(value);
    } else if (!sawIsRelative && NameIs(key, kIsRelativeKey)) {
      sawIsRelative = true;
      isRelative = StripQuotes(value);
    }
  }
  // A missing or empty Path, or one that decodes to no text, gives false with `entry` left
  // untouched.
  if (!sawPath || path.IsEmpty()) return false;
  std::wstring text;
  if (!DecodeValue(path, &text) || text.empty()) return false;
  entry->path = text;
  // Firefox writes "1" or "0"; anything else keeps the path relative.
  entry->isRelative = !(sawIsRelative && isRelative.Length() == 1 && *isRelative.begin == '0');
  return true;
}

ResultCode AppendProfilePath(const wchar_t* firefoxFolder, const FirefoxProfileEntry& entry,
                             wchar_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return kErrInvalidArg;
  size_t start = 0;
  while (start < capacity && buffer[start]) ++start;
  ResultCode result = kOk;
  if (entry.isRelative) {
    for (const wchar_t* piece : {firefoxFolder, L"\\"}) {
      // After a failed BoundedAppend, the later pieces are skipped and that failure is returned.
      if (result == kOk) result = BoundedAppend(buffer, capacity, piece);
    }
  }
  if (result == kOk) result = BoundedAppend(buffer, capacity, entry.path.c_str());
  for (size_t i = start; i < capacity && buffer[i]; ++i) {
    if (buffer[i] == L'/') buffer[i] = L'\\';
  }
  return result;
}
