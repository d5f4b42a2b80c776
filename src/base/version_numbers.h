// Four-part version numbers: the text form "a.b.c.d", the 64-bit packed form
// (part 1 in the high 16 bits) and their comparison. Used for the product
// version and for the versions of installed files.
#pragma once

#include <cstdint>

// Four version parts, each 0..65535 when they come from a version text.
struct VersionParts {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t revision = 0;
};

// 1 when `text` is a valid version text, its packed value in *packed;
// 0 otherwise (*packed is then unspecified). Spaces are ignored anywhere and
// "," may stand for ".". Each part keeps only its low 16 bits; a part too
// large for a signed 32-bit number saturates first, so it ends up as 65535.
int ParseVersionText(const wchar_t* text, uint64_t* packed);

// Part 1 from bits 63..48, part 2 from 47..32, and so on.
void SplitVersion(uint64_t packed, VersionParts* parts);

// ((p1 * 65536 + p2) * 65536 + p3) * 65536 + p4 in unsigned 64-bit
// arithmetic; the parts are not masked.
uint64_t PackVersion(const VersionParts& parts);

// -1, 0 or 1 as PackVersion(a) is lower than, equal to or greater than
// PackVersion(b).
int CompareVersions(const VersionParts& a, const VersionParts& b);

// 0 and the parts of a valid text; -1 and four zero parts otherwise.
int ParseVersionParts(const wchar_t* text, VersionParts* parts);
