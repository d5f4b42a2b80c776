#include "base/version_numbers.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const wchar_t* text;
  bool valid;
  uint64_t packed;
};

// Values up to 2147483647 are kept and then cut to 16 bits: 70000 - 65536 = 4464, and 65536
// becomes 0. Larger values saturate at 2147483647, whose low 16 bits are 0xFFFF. Spaces are
// allowed around numbers, but a trailing tab is not.
const TextCase kTexts[] = {
    {L"6.2.5.12", true, 0x000600020005000Cull},
    {L"6,2,5,12", true, 0x000600020005000Cull},
    {L" 6. 2 ,5 .12 ", true, 0x000600020005000Cull},
    {L"6 , 2 , 5 , 12", true, 0x000600020005000Cull},
    {L"0.0.0.0", true, 0},
    {L"65535.65535.65535.65535", true, 0xFFFFFFFFFFFFFFFFull},
    {L"1.70000.0.0", true, 0x0001117000000000ull},          // 70000 wraps to 4464
    {L"1.65536.0.1", true, 0x0001000000000001ull},          // wraps to 0
    {L"1.2147483647.0.0", true, 0x0001FFFF00000000ull},     // largest signed 32-bit
    {L"1.2147483648.0.0", true, 0x0001FFFF00000000ull},     // saturates
    {L"1.99999999999999999999.0.7", true, 0x0001FFFF00000007ull},
    {L"1.4294967301.0.0", true, 0x0001FFFF00000000ull},     // 2^32 + 5 saturates, not wraps
    {L"007.08.0009.010", true, 0x000700080009000Aull},
    {L"", false, 0},
    {L"   ", false, 0},
    {L"6.2.5", false, 0},
    {L"6..2.5.12", false, 0},
    {L".6.2.5.12", false, 0},
    {L"6.2.5.12.", false, 0},
    {L"6.2.5.12.0", false, 0},
    {L"v6.2.5.12", false, 0},
    {L"6.2.5.1a", false, 0},
    {L"6.-2.5.12", false, 0},
    {L"6,,2,5", false, 0},
    {L"6.2.5.12\t", false, 0},
};

TEST(VersionNumbers, ParsesTheTableOfTexts) {
  for (const TextCase& c : kTexts) {
    // Seeded with a nonzero value, so a valid row proves the parser wrote the result; invalid rows
    // leave it unchecked.
    uint64_t packed = 0xDEADBEEF;
    // ParseVersionText returns 1 for valid text and 0 otherwise.
    EXPECT_EQ(c.valid ? 1 : 0, ParseVersionText(c.text, &packed)) << "text: " << c.text;
    if (c.valid) {
      EXPECT_EQ(c.packed, packed) << "text: " << c.text;
    }
  }
}

TEST(VersionNumbers, NullArgumentsFail) {
  uint64_t packed = 0;
  EXPECT_EQ(0, ParseVersionText(nullptr, &packed));
  EXPECT_EQ(0, ParseVersionText(L"1.2.3.4", nullptr));
}

TEST(VersionNumbers, SplitAndPackAreInverse) {
  VersionParts parts;
  SplitVersion(0x000600020005000Cull, &parts);
  EXPECT_EQ(6u, parts.major);
  EXPECT_EQ(2u, parts.minor);
  EXPECT_EQ(5u, parts.build);
  EXPECT_EQ(12u, parts.revision);
  EXPECT_EQ(0x000600020005000Cull, PackVersion(parts));
}

TEST(VersionNumbers, PackDoesNotMaskParts) {
  VersionParts parts;
  // PackVersion shifts each part into place without masking, so 0x10000 in minor carries into the
  // major field and yields 1.0.0.0.
  parts.minor = 0x10000;  // spills into part 1
  EXPECT_EQ(0x0001000000000000ull, PackVersion(parts));
}

// ParseVersionParts returns 0 on success, unlike ParseVersionText's 1.
VersionParts Parts(const wchar_t* text) {
  VersionParts parts;
  EXPECT_EQ(0, ParseVersionParts(text, &parts)) << "text: " << text;
  return parts;
}

TEST(VersionNumbers, ComparesPartByPartAsNumbers) {
  // Parts compare as numbers, so 10 beats 5 and 9 is below 10 despite their text order, and the
  // comma form equals the dotted one. Swapping the arguments must negate the result.
  struct {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  } const cases[] = {
      {L"6.2.10.0", L"6.2.5.12", 1},
      {L"6.2.5.12", L"6.2.5.12", 0},
      {L"6.2.5.11", L"6.2.5.12", -1},
      {L"1.0.0.9", L"1.0.0.10", -1},
      {L"2.0.0.0", L"1.65535.65535.65535", 1},
      {L"1,0,0,10", L"1.0.0.10", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, CompareVersions(Parts(c.a), Parts(c.b))) << c.a << " vs " << c.b;
    EXPECT_EQ(-c.expected, CompareVersions(Parts(c.b), Parts(c.a))) << c.b << " vs " << c.a;
  }
}

TEST(VersionNumbers, InvalidTextGivesZeroPartsAndMinusOne) {
  VersionParts parts;
  parts.major = parts.minor = parts.build = parts.revision = 9;
  // A failed parse returns -1 and zeroes all four parts, overwriting the nines.
  EXPECT_EQ(-1, ParseVersionParts(L"6.2.5", &parts));
  EXPECT_EQ(0u, parts.major);
  EXPECT_EQ(0u, parts.minor);
  EXPECT_EQ(0u, parts.build);
  EXPECT_EQ(0u, parts.revision);
}

TEST(VersionNumbers, ParseVersionPartsSplitsAValidText) {
  const VersionParts parts = Parts(L"1.70000.3.4");
  EXPECT_EQ(1u, parts.major);
  EXPECT_EQ(4464u, parts.minor);
  EXPECT_EQ(3u, parts.build);
  EXPECT_EQ(4u, parts.revision);
}

}  // namespace
