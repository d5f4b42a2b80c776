/*
 * Checks the tables that turn Windows language identifiers, language texts and NT version numbers
 * into the library's codes. On Windows it also checks that the running system's language and
 * version map to known codes. Each table test walks an array of cases and streams the input into
 * the failure message, so a failing row names itself.
 */
#include "base/language.h"
#include "base/os_version.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "base/win/system_info.h"
#endif

namespace {

TEST(Language, MapsLanguageIds) {
  struct Case {
    uint16_t langId;
    LanguageCode expected;
  };
  // Only the five listed Chinese identifiers map to a Chinese code. The other Chinese rows expect
  // LangEnUs, as do zero and a language with no code of its own such as 0x0410.
  const Case cases[] = {
      {0x0804, LangZhCn},                 // Chinese (PRC)
      {0x0404, LangZhTw},                 // Taiwan
      {0x0C04, LangZhTw},                 // Hong Kong
      {0x1004, LangZhTw},                 // Singapore
      {0x1404, LangZhTw},                 // Macao
      {0x0004, LangEnUs},                 // Chinese, neutral sublanguage
      {0x1804, LangEnUs},                 // Chinese, sublanguage 6
      {0x7C04, LangEnUs},                 // Chinese (Traditional) neutral
      {0x040C, LangFrench},  {0x080C, LangFrench},
      {0x0419, LangRussian}, {0x0411, LangJapanese},
      {0x0421, LangIndonesian}, {0x0407, LangGerman},
      {0x0C07, LangGerman},  {0x0401, LangArabic},
      {0x1401, LangArabic},  {0x0412, LangKorean},
      {0x043F, LangKazakh},  {0x0409, LangEnUs},
      {0x0809, LangEnUs},    {0x0410, LangEnUs},   // Italian falls back
      {0x0000, LangEnUs},
  };
  for (const Case& c : cases) {
    // std::hex prints the identifier in hex, so a failing row reads as 804 rather than 2052.
    EXPECT_EQ(c.expected, LanguageCodeFromLangId(c.langId)) << std::hex << c.langId;
  }
}

TEST(Language, TextsForTheThreeScriptLanguages) {
  // Only three codes have a text of their own: LangGerman expects the en_us text. Parsing expects
  // ZH_TW to match regardless of case, and expects de_de and null to be refused.
  EXPECT_STREQ("zh_cn", LanguageCodeText(LangZhCn));
  EXPECT_STREQ("en_us", LanguageCodeText(LangEnUs));
  EXPECT_STREQ("zh_tw", LanguageCodeText(LangZhTw));
  EXPECT_STREQ("en_us", LanguageCodeText(LangGerman));

  LanguageCode code = LangEnUs;
  EXPECT_TRUE(LanguageCodeFromText("ZH_TW", &code));
  EXPECT_EQ(LangZhTw, code);
  EXPECT_FALSE(LanguageCodeFromText("de_de", &code));
  EXPECT_FALSE(LanguageCodeFromText(nullptr, &code));
}

TEST(OsVersion, MapsVersionNumbers) {
  // The NT pair path has no entry for 6.1, unlike the version-info path below, where 6.1 maps
  // according to the workstation flag.
  EXPECT_EQ(0x1000u, OsVersionCodeFromNtVersion(10, 0));
  EXPECT_EQ(0x603u, OsVersionCodeFromNtVersion(6, 3));
  EXPECT_EQ(0x408u, OsVersionCodeFromNtVersion(6, 2));
  EXPECT_EQ(kOsVersionUnknown, OsVersionCodeFromNtVersion(6, 1));

  struct Case {
    uint32_t platform, major, minor;
    bool workstation;
    uint32_t expected;
  };
  // Each row gives platform, major, minor and the workstation flag. The flag changes the answer
  // only for 5.2, 6.0 and 6.1; for example, 6.1 expects 0x229 as a workstation and 0x228
  // otherwise.
  const Case cases[] = {
      {2, 4, 0, true, 0x104},   {1, 4, 0, true, 0x95},    {1, 4, 10, true, 0x98},
      {2, 5, 0, true, 0x120},   {2, 5, 1, true, 0x121},   {2, 5, 2, true, 0x121},
      {2, 5, 2, false, 0x123},  {2, 6, 0, true, 0x225},   {2, 6, 0, false, 0x228},
      {2, 6, 1, true, 0x229},   {2, 6, 1, false, 0x228},  {2, 6, 4, true, kOsVersionUnknown},
      {2, 3, 51, true, kOsVersionUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, OsVersionCodeFromVersionInfo(c.platform, c.major, c.minor, c.workstation))
        << c.major << "." << c.minor;
  }
}

#ifdef _WIN32
TEST(Language, SystemLanguageCode) {
  EXPECT_EQ(kErrInvalidArg, GetSystemLanguageCode(nullptr));
  // Seeded with 99, which lies outside the enum, so the EXPECT_LE check proves the call wrote a
  // real code.
  LanguageCode code = static_cast<LanguageCode>(99);
  ASSERT_EQ(kOk, GetSystemLanguageCode(&code));
  EXPECT_LE(code, LangKazakh);
}

TEST(OsVersion, RunningSystemIsKnown) {
  // Wine answers as Windows 7 or 10 depending on its configuration.
  EXPECT_NE(kOsVersionUnknown, GetOsVersionCode());
}
#endif

}  // namespace
