/*
 * Parses, packs, splits and compares four-part versions. ParseVersionText normalises the text,
 * cuts it at points into four decimal parts and packs them. ParseVersionParts builds on it and
 * SplitVersion, and CompareVersions orders by PackVersion.
 */
#include "base/version_numbers.h"

#include <string>

namespace {

constexpr int kPartCount = 4;
constexpr uint32_t kSaturated = 0x7FFFFFFF;

// Decimal digits to a number the way a 32-bit wcstol reads them: a value
// that does not fit saturates at the largest signed 32-bit number. Written
// out because wcstol's range follows the host's long.
uint32_t ConvertPart(const std::wstring& digits) {
  uint32_t value = 0;
  for (wchar_t digit : digits) {
    const uint32_t next = value * 10 + static_cast<uint32_t>(digit - L'0');
    // The first test catches a multiplication that would wrap 32 bits. For example, "2147483648"
    // reaches 214748364, whose next value exceeds 0x7FFFFFFF, so it saturates and later masks to
    // 65535.
    if (value > kSaturated / 10 || next > kSaturated) return kSaturated;
    value = next;
  }
  return value;
}

std::wstring Normalized(const wchar_t* text) {
  std::wstring result;
  for (; *text; ++text) {
    if (*text == L' ') continue;
    result.push_back(*text == L',' ? L'.' : *text);
  }
  return result;
}

}  // namespace

int ParseVersionText(const wchar_t* text, uint64_t* packed) {
  if (!text || !packed) return 0;
  const std::wstring version = Normalized(text);
  if (version.empty()) return 0;

  uint64_t parts[kPartCount] = {};
  std::wstring current;
  int points = 0;
  long lastPoint = -1;
  for (size_t i = 0; i < version.size(); ++i) {
    const wchar_t c = version[i];
    if (c >= L'0' && c <= L'9') {
      current.push_back(c);
      continue;
    }
    if (c != L'.') return 0;
    // Rejects a point at the start or end, two points in a row, or a fourth point, so "1..2.3" and
    // ".1.2.3" fail.
    const bool misplaced = i == 0 || i + 1 == version.size() ||
                           static_cast<long>(i) == lastPoint + 1 || points == kPartCount - 1;
    if (misplaced) return 0;
    // An empty part cannot reach here, since misplaced points are refused above; 70000 keeps 70000
    // & 0xFFFF = 4464.
    parts[points++] = ConvertPart(current) & 0xFFFF;
    current.clear();
    lastPoint = static_cast<long>(i);
  }
  if (points != kPartCount - 1) return 0;
  parts[points] = ConvertPart(current) & 0xFFFF;

  *packed = parts[0] << 48 | parts[1] << 32 | parts[2] << 16 | parts[3];
  return 1;
}

void SplitVersion(uint64_t packed, VersionParts* parts) {
  if (!parts) return;
  parts->major = static_cast<uint32_t>(packed >> 48) & 0xFFFF;
  parts->minor = static_cast<uint32_t>(packed >> 32) & 0xFFFF;
  parts->build = static_cast<uint32_t>(packed >> 16) & 0xFFFF;
  parts->revision = static_cast<uint32_t>(packed) & 0xFFFF;
}

uint64_t PackVersion(const VersionParts& parts) {
  // Unmasked parts carry into the next one: minor 65536 packs the same as major plus one.
  return ((uint64_t{parts.major} * 65536 + parts.minor) * 65536 + parts.build) * 65536 +
         parts.revision;
}

int CompareVersions(const VersionParts& a, const VersionParts& b) {
  const uint64_t left = PackVersion(a);
  const uint64_t right = PackVersion(b);
  if (left < right) return -1;
  return left > right ? 1 : 0;
}

int ParseVersionParts(const wchar_t* text, VersionParts* parts) {
  if (!parts) return -1;
  uint64_t packed = 0;
  if (!ParseVersionText(text, &packed)) {
    *parts = VersionParts{};
    return -1;
  }
  SplitVersion(packed, parts);
  return 0;
}
