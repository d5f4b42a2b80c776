/*
 * Checks the reading of the first [Profile0] entry from a profiles.ini file and the building of
 * the profile path from it. The case table fixes the parsing rules: letter case and blanks in
 * names, every kind of line end, a UTF-8 mark, quotes, duplicates, zero bytes and the text
 * encodings. The later tests cover the cut of long values, refused null arguments, and how
 * AppendProfilePath joins relative and absolute paths to the Firefox folder after what the buffer
 * already holds.
 */
#include "browser/profiles_ini.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "base/codepage.h"
#include "base/dual_string.h"

namespace {

// The file as Firefox writes it for a user with one profile.
const char kFirefoxFile[] =
    "[Install308046B0AF4A39CB]\r\nDefault=Profiles/zzzzzzzz.default-release\r\nLocked=1\r\n\r\n"
    "[Profile1]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/yyyyyyyy.default\r\n\r\n"
    "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\n"
    "Path=Profiles/zzzzzzzz.default-release\r\nDefault=1\r\n\r\n"
    "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n";

// isRelative defaults to true, which is also what the not-found cases expect the entry to keep.
struct Case {
  const char* what;
  std::string file;
  bool found;
  std::wstring path;
  bool isRelative = true;
};

TEST(ProfilesIni, TheFirstProfilesPathIsRead) {
  const std::string gbk = "\xB2\xE2\xCA\xD4";  // not UTF-8: read in the ANSI code page
  // Only the first [Profile0] section is read. Its first Path wins even when empty, which is why a
  // bare "Path" line hides a later "Path=value". Only an IsRelative of exactly 0, quotes and
  // blanks dropped, marks a path absolute, wherever it sits in the section.
  const Case cases[] = {
      {"Firefox's own file", kFirefoxFile, true, L"Profiles/zzzzzzzz.default-release"},
      {"no file at all", "", false, L""},
      {"no Profile0", "[General]\nVersion=2\n[Profile1]\nPath=Profiles/a\n", false, L""},
      {"Profile0 without Path", "[Profile0]\nName=default\nIsRelative=1\n", false, L""},
      {"an empty Path", "[Profile0]\nPath=\n", false, L""},
      {"Path outside the section", "Path=Profiles/a\n[Profile0]\nName=x\n[Profile1]\nPath=b\n",
       false, L""},
      {"names in another letter case, blanks around",
       "  [ pRoFiLe0 ]  \n\t pATH \t=  Profiles/a b.default \t\n", true, L"Profiles/a b.default"},
      {"line ends of every kind", "[General]\rVersion=2\r[Profile0]\rPath=Profiles/cr\n", true,
       L"Profiles/cr"},
      {"a UTF-8 mark", "\xEF\xBB\xBF[Profile0]\nPath=Profiles/marked\n", true,
       L"Profiles/marked"},
      {"matching quotes are dropped", "[Profile0]\nPath=\"Profiles/quoted\"\n", true,
       L"Profiles/quoted"},
      {"lone quotes stay", "[Profile0]\nPath=\"Profiles/open\n", true, L"\"Profiles/open"},
      {"the first Path counts", "[Profile0]\nPath=first\nPath=second\n", true, L"first"},
      {"the first Profile0 counts", "[Profile0]\nName=a\n[Profile0]\nPath=second\n", false, L""},
      {"a line without = is a key without value", "[Profile0]\nPath\nPath=later\n", false, L""},
      {"a value in UTF-8", "[Profile0]\nPath=Profiles/\xE6\xB5\x8B\xE8\xAF\x95.default\n", true,
       L"Profiles/\x6D4B\x8BD5.default"},
      {"a value in the ANSI code page", "[Profile0]\nPath=Profiles/" + gbk + "\n", true,
       L"Profiles/" + std::wstring(CDualString(gbk.c_str(), kCodePageAnsi).Wide())},
      {"a zero byte ends the value", std::string("[Profile0]\nPath=Prof\0iles\n", 24), true,
       L"Prof"},
      {"a section header without ] is no section", "[Profile0]\n[General\nPath=kept\n", true,
       L"kept"},
      {"an absolute path", "[Profile0]\nIsRelative=0\nPath=D:\\Profiles\\work\n", true,
       L"D:\\Profiles\\work", false},
      {"IsRelative after Path, quoted", "[Profile0]\nPath=D:\\w\n isrelative = \"0\" \n", true,
       L"D:\\w", false},
      {"IsRelative=1", "[Profile0]\nIsRelative=1\nPath=Profiles/a\n", true, L"Profiles/a", true},
      {"IsRelative of another value", "[Profile0]\nIsRelative=00\nPath=Profiles/a\n", true,
       L"Profiles/a", true},
      {"the first IsRelative counts", "[Profile0]\nIsRelative=1\nIsRelative=0\nPath=a\n", true,
       L"a", true},
      {"IsRelative of another section", "[Profile1]\nIsRelative=0\n[Profile0]\nPath=a\n", true,
       L"a", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirefoxProfileEntry entry;
    // A sentinel path shows that a failed read leaves the entry's path as it was.
    entry.path = L"untouched";
    EXPECT_EQ(c.found, ReadFirstProfile(c.file.data(), c.file.size(), &entry));
    EXPECT_EQ(c.found ? c.path : L"untouched", entry.path);
    EXPECT_EQ(c.isRelative, entry.isRelative);
  }
}

TEST(ProfilesIni, ALongValueIsCutAsTheProfileStringBufferCutsIt) {
  // 400 characters are more than the profile value limit, so the read still succeeds but keeps
  // only kProfileValueChars - 1 characters.
  const std::string file = "[Profile0]\nPath=" + std::string(400, 'p') + "\n";
  FirefoxProfileEntry entry;
  ASSERT_TRUE(ReadFirstProfile(file.data(), file.size(), &entry));
  EXPECT_EQ(std::wstring(kProfileValueChars - 1, L'p'), entry.path);
}

TEST(ProfilesIni, NoBytesOrNoEntryReadNothing) {
  FirefoxProfileEntry entry;
  // A null data pointer or a null entry makes the read fail, whatever the size.
  EXPECT_FALSE(ReadFirstProfile(nullptr, 10, &entry));
  EXPECT_FALSE(ReadFirstProfile(kFirefoxFile, sizeof kFirefoxFile - 1, nullptr));
}

// A relative path is joined to the Firefox folder with a backslash; an absolute one stands alone.
// Forward slashes in the entry become backslashes, but text already in the buffer is kept
// unchanged, as "a/b|" shows.
TEST(ProfilesIni, TheProfilePathIsRelativeToTheFirefoxFolderUnlessAbsolute) {
  const struct {
    const char* what;
    const wchar_t* before;  // what the buffer holds already
    std::wstring path;
    bool isRelative;
    const wchar_t* expected;
  } cases[] = {
      {"relative", L"", L"Profiles\\abc.default", true,
       L"C:\\Users\\u\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\abc.default"},
      {"relative with forward slashes", L"", L"Profiles/abc.default", true,
       L"C:\\Users\\u\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\abc.default"},
      {"absolute", L"", L"D:\\Firefox Profiles\\work", false, L"D:\\Firefox Profiles\\work"},
      {"absolute with forward slashes", L"", L"D:/Firefox Profiles/work", false,
       L"D:\\Firefox Profiles\\work"},
      {"after what the buffer held, which stays", L"a/b|", L"D:/w", false, L"a/b|D:\\w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FirefoxProfileEntry entry;
    entry.path = c.path;
    entry.isRelative = c.isRelative;
    // 96 characters hold the longest expected result with room to spare.
    wchar_t buffer[96] = L"";
    wcscpy(buffer, c.before);
    EXPECT_EQ(kOk, AppendProfilePath(L"C:\\Users\\u\\AppData\\Roaming\\Mozilla\\Firefox", entry,
                                     buffer, 96));
    EXPECT_EQ(std::wstring(c.expected), buffer);
  }
}

TEST(ProfilesIni, AProfilePathTooLongIsCutAtTheBuffersEnd) {
  FirefoxProfileEntry entry;
  entry.path = L"Profiles/abc.default";
  wchar_t small[16] = L"";
  // The 16-character buffer takes 15 characters plus the terminator: "C:\Firefox\" is 11 of them,
  // leaving "Prof" from the relative path.
  EXPECT_EQ(kErrBufferTooSmall, AppendProfilePath(L"C:\\Firefox", entry, small, 16));
  EXPECT_STREQ(L"C:\\Firefox\\Prof", small);
  entry.isRelative = false;
  entry.path = L"D:/Firefox Profiles/work";
  // The buffer is emptied first because AppendProfilePath adds after what it already holds.
  small[0] = 0;
  EXPECT_EQ(kErrBufferTooSmall, AppendProfilePath(L"C:\\Firefox", entry, small, 16));
  EXPECT_STREQ(L"D:\\Firefox Prof", small);
  // A null buffer is refused as an invalid argument.
  EXPECT_EQ(kErrInvalidArg, AppendProfilePath(L"C:\\Firefox", entry, nullptr, 16));
}

}  // namespace
