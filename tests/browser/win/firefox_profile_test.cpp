// The profile lookup over profile lists in a scratch application data
// folder.
#include "browser/win/firefox_profile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "base/file_system.h"
#include "base/text_buffer.h"
#include "browser_test_support.h"
#include "scratch_dir.h"

namespace {

using browser_test::ProfilesIni;
using browser_test::WriteFileBytes;

// "$APPDATA" in a case's texts stands for the scratch application data
// folder.
struct ProfileCase {
  const char* what;
  // False leaves no profiles.ini at all.
  bool writeIni;
  std::string ini;
  const wchar_t* profileDir;  // created below the Firefox folder, or where
                              // "$APPDATA" says; null: none
  const wchar_t* databases;   // files made in it: "8", "9" or "89"
  // What FindFirefoxProfileUnder should return; "no profile list" expects true with an empty path.
  bool found;
  const wchar_t* expected;    // the path below the Firefox folder, or where
                              // "$APPDATA" says; null: empty
  bool hasCert9;
};

// Only the first "$APPDATA" is replaced (8 is its length). Text without it comes back unchanged,
// which the loop below uses to tell relative paths from absolute ones.
std::wstring Expand(const std::wstring& text, const std::wstring& appData) {
  const size_t at = text.find(L"$APPDATA");
  return at == std::wstring::npos ? text : text.substr(0, at) + appData + text.substr(at + 8);
}

// Goes through UTF-8 so that UTF-8 names in the profile list survive the expansion.
std::string Expand(const std::string& text, const std::wstring& appData) {
  return ToUtf8(Expand(FromUtf8(text), appData));
}

// Each case gets a fresh scratch folder holding Mozilla\Firefox, so no case sees another's files.
TEST(FirefoxProfile, TheFirstProfileOfTheListIsFound) {
  const ProfileCase cases[] = {
      {"no profile list", false, "", nullptr, L"", true, nullptr, false},
      {"no Profile0", true, "[General]\r\nVersion=2\r\n[Profile1]\r\nPath=Profiles\\a\r\n",
       L"Profiles\\a", L"9", false, nullptr, false},
      {"Path missing", true, "[Profile0]\r\nName=default\r\nIsRelative=1\r\n", L"Profiles\\a",
       L"9", false, nullptr, false},
      {"a directory that does not exist", true, ProfilesIni("Profiles\\gone.default"), nullptr,
       L"", false, nullptr, false},
      {"relative, only the older database", true, ProfilesIni("Profiles\\old.default"),
       L"Profiles\\old.default", L"8", true, L"Profiles\\old.default", false},
      {"relative, with cert9.db", true, ProfilesIni("Profiles\\new.default"),
       L"Profiles\\new.default", L"89", true, L"Profiles\\new.default", true},
      // Firefox writes relative paths with forward slashes.
      {"relative with forward slashes", true, ProfilesIni("Profiles/slash.default"),
       L"Profiles\\slash.default", L"9", true, L"Profiles\\slash.default", true},
      // and an absolute path for a profile outside its folder.
      {"absolute", true, ProfilesIni("$APPDATA\\Elsewhere\\work", false),
       L"$APPDATA\\Elsewhere\\work", L"9", true, L"$APPDATA\\Elsewhere\\work", true},
      {"absolute with forward slashes", true, ProfilesIni("$APPDATA/Elsewhere/other", false),
       L"$APPDATA\\Elsewhere\\other", L"8", true, L"$APPDATA\\Elsewhere\\other", false},
      // Firefox writes the file in UTF-8, whatever the ANSI code page.
      {"absolute, a name in UTF-8", true, ProfilesIni("$APPDATA\\Elsewhere\\Caf\xC3\xA9", false),
       L"$APPDATA\\Elsewhere\\Caf\x00E9", L"9", true, L"$APPDATA\\Elsewhere\\Caf\x00E9", true},
      {"absolute, the directory missing", true, ProfilesIni("$APPDATA\\Elsewhere\\gone", false),
       nullptr, L"", false, nullptr, false},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_env::ScratchDir appData("profile_lookup");
    const std::wstring firefox = appData.Path().wstring() + L"\\Mozilla\\Firefox";
    ASSERT_EQ(kOk, CreateDirectoryChain(firefox.c_str()));
    const std::wstring root = appData.Path().wstring();
    if (c.writeIni) {
      ASSERT_TRUE(WriteFileBytes(firefox + L"\\profiles.ini", Expand(c.ini, root)));
    }
    if (c.profileDir) {
      const std::wstring dir = Expand(c.profileDir, root);
      // Text that expansion left unchanged is relative and goes below the Firefox folder.
      const std::wstring profile = dir == c.profileDir ? firefox + L"\\" + dir : dir;
      ASSERT_EQ(kOk, CreateDirectoryChain(profile.c_str()));
      for (const wchar_t* database : {L"8", L"9"}) {
        // "89" makes both database files; "8" or "9" makes just one.
        if (!wcsstr(c.databases, database)) continue;
        ASSERT_TRUE(WriteFileBytes(profile + L"\\cert" + database + L".db", "made by the test"));
      }
    }

    PathBuffer path;
    bool hasCert9 = false;
    ::SetLastError(0);
    const bool found =
        FindFirefoxProfileUnder(appData.Path().wstring().c_str(), path.Data(), path.Capacity(), &hasCert9);
    EXPECT_EQ(c.found, found);
    if (!found) {
      EXPECT_NE(0u, ::GetLastError()) << "a failure the caller would take for success";
    }
    std::wstring expected;
    if (c.expected) {
      expected = Expand(c.expected, root);
      if (expected == c.expected) expected = firefox + L"\\" + expected;
    }
    if (found) {
      EXPECT_EQ(ToUtf8(expected), ToUtf8(path.Get()));
    }
    // Checked even when nothing is found; false then means the flag kept its starting value.
    EXPECT_EQ(c.hasCert9, hasCert9);
  }
}

// hasCert9 is written only when a profile directory was found.
TEST(FirefoxProfile, WithoutAProfileTheCallersFlagStays) {
  test_env::ScratchDir appData("profile_flag");
  PathBuffer path;
  // Starting at true shows the flag is left alone.
  bool hasCert9 = true;
  // With no Mozilla folder at all the lookup succeeds, leaves the path empty and keeps the flag.
  EXPECT_TRUE(FindFirefoxProfileUnder(appData.Path().wstring().c_str(), path.Data(),
                                      path.Capacity(), &hasCert9));
  EXPECT_TRUE(hasCert9);
  EXPECT_TRUE(path.IsEmpty());
}

}  // namespace
