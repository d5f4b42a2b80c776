/*
 * Tests MapInstalledVersion, which takes the result of reading the installed version plus that
 * version and judges it against the packed version, answering 1 when it could judge and 0 when it
 * could not.
 */
#include "engine/installed_record.h"

#include <gtest/gtest.h>

namespace {

VersionParts V(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  VersionParts parts;
  parts.major = a;
  parts.minor = b;
  parts.build = c;
  parts.revision = d;
  return parts;
}

TEST(InstalledRecord, MapsTheReadAndTheComparison) {
  const VersionParts packed = V(6, 2, 5, 12);
  struct Case {
    const char* name;
    ResultCode read;
    VersionParts installed;
    int answer;
    VersionCheck expected;
  };
  const Case cases[] = {
      {"no entry", 2, V(0, 0, 0, 0), 1, NotInstalled},
      {"numerically newer", kOk, V(6, 2, 10, 0), 1, InstalledNewer},
      {"same", kOk, V(6, 2, 5, 12), 1, SameVersion},
      {"older", kOk, V(6, 2, 5, 11), 1, InstalledOlder},
      {"invalid text counts as 0.0.0.0", kOk, V(0, 0, 0, 0), 1, InstalledOlder},
      {"value too long", kErrBufferTooSmall, V(9, 9, 9, 9), 0, SameVersion},
      {"access denied", 5, V(9, 9, 9, 9), 0, SameVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VersionCheck answer = SameVersion;  // left alone on failure
    EXPECT_EQ(c.answer, MapInstalledVersion(c.read, c.installed, packed, &answer));
    EXPECT_EQ(c.expected, answer);
  }
}

}  // namespace
