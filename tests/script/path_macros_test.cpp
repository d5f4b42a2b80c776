// The built-in macros over a folder source: their derivation on both kinds
// of Windows, the order of failures, ParentDirectory.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/codepage.h"
#include "script/path_macros.h"
#include "script/setup_script.h"
#include "script_test_util.h"

using script_test::ConfigScript;
using script_test::LoadScript;
using script_test::Value;

namespace {

// A table of folders; a folder missing from it fails its query.
class CFakeFolders : public CFolderSource {
 public:
  explicit CFakeFolders(bool win64) : win64_(win64) {}
  bool Is64BitWindows() override { return win64_; }
  // Counts every switch and keeps the last state, so tests can check that redirection was turned
  // off and back on.
  void SetRedirection(bool disable) override {
    redirectionOff_ = disable;
    ++switches_;
  }
  ResultCode GetFolder(ShellFolder folder, std::wstring* path) override {
    // On 64-bit Windows the system folders must be queried with redirection off; under 32-bit it
    // must stay on. Otherwise this expectation fails.
    if (IsSystemFolder(folder)) {
      EXPECT_EQ(win64_, redirectionOff_) << folder;
    }
    auto found = folders.find(folder);
    // A folder absent from the table answers with a code other than kOk.
    if (found == folders.end()) return 0x80070002;
    *path = found->second;
    return kOk;
  }
  // Fixed program path, read back as srcexe.
  std::wstring ProgramFile() override { return L"D:\\dl\\Setup.exe"; }

  std::map<int, std::wstring> folders;
  int switches_ = 0;
  bool redirectionOff_ = false;

 private:
  static bool IsSystemFolder(ShellFolder folder) {
    return folder == FolderSystem || folder == FolderSystemX86 || folder == FolderProgramFiles ||
           folder == FolderProgramFilesX86;
  }
  bool win64_;
};

// Answers the way the folder table below sets out: both program-files queries give the x86 folder,
// and the two system folders come back swapped.
CFakeFolders Wow64Folders() {
  CFakeFolders fake(true);
  fake.folders = {
      {FolderProgramFilesX86, L"C:\\Program Files (x86)"},
      {FolderProgramFiles, L"C:\\Program Files (x86)"},
      {FolderSystemX86, L"C:\\Windows\\System32"},  // replaced by SysWow64
      {FolderSystem, L"C:\\Windows\\SysWow64"},      // replaced by System32
      {FolderWindows, L"C:\\Windows"},
      {FolderAppData, L"C:\\Users\\u\\AppData\\Roaming"},
      {FolderCommonAppData, L"C:\\ProgramData"},
      {FolderCommonDesktop, L"C:\\Users\\Public\\Desktop"},
      {FolderPrograms, L"C:\\Users\\u\\Start Menu\\Programs"},
      {FolderCommonPrograms, L"C:\\ProgramData\\Start Menu\\Programs"},
      {FolderDesktop, L"C:\\Users\\u\\Desktop"},
  };
  return fake;
}

std::unique_ptr<CSetupScript> EmptyScript(LanguageCode language = LangEnUs) {
  return LoadScript(ConfigScript(""), language);
}

TEST(PathMacrosTest, Wow64FoldersAreDerivedAndRedirectionRestored) {
  CFakeFolders folders = Wow64Folders();
  auto script = EmptyScript(LangZhCn);
  ASSERT_TRUE(script->DefinePathMacros("C:\\Temp\\Pkg\\", &folders));
  // Two switches: redirection is turned off for the system queries and restored afterwards.
  EXPECT_EQ(2, folders.switches_);
  EXPECT_FALSE(folders.redirectionOff_);
  // pf64 is not in the table, so it is derived; here it is the x86 folder without " (x86)".
  // usercommon is the common desktop's parent, keeping its trailing separator. language is "0" for
  // LangZhCn.
  const struct {
    const char* macro;
    const wchar_t* value;
  } expected[] = {
      {"pf32", L"C:\\Program Files (x86)"}, {"pf", L"C:\\Program Files (x86)"},
      {"pf64", L"C:\\Program Files"},       {"sys32", L"C:\\Windows\\SysWow64"},
      {"sys", L"C:\\Windows\\SysWow64"},    {"sys64", L"C:\\Windows\\System32"},
      {"win", L"C:\\Windows"},              {"usercommon", L"C:\\Users\\Public\\"},
      {"srcroot", L"C:\\Temp\\Pkg\\"},      {"srcexe", L"D:\\dl\\Setup.exe"},
      {"language", L"0"},                   {"commondesktop", L"C:\\Users\\Public\\Desktop"},
  };
  for (const auto& e : expected) EXPECT_EQ(e.value, Value(*script, e.macro)) << e.macro;
}

// The shell may write the system directory "system32" (Wine does): the
// 32-bit name is made from it as from "System32". The replacements keep to
// those two spellings exactly.
TEST(PathMacrosTest, Wow64SystemFolderNamesInEitherSpelling) {
  const struct {
    const wchar_t* systemX86;  // what the shell answers for each constant
    const wchar_t* system;
    const wchar_t* sys32;  // the macros
    const wchar_t* sys64;
  } cases[] = {
      {L"C:\\windows\\system32", L"C:\\windows\\system32", L"C:\\windows\\SysWow64",
       L"C:\\windows\\system32"},
      {L"C:\\Windows\\System32", L"C:\\Windows\\SysWow64", L"C:\\Windows\\SysWow64",
       L"C:\\Windows\\System32"},
      {L"C:\\WINDOWS\\SYSTEM32", L"C:\\Windows\\SysWOW64", L"C:\\WINDOWS\\SYSTEM32",
       L"C:\\Windows\\SysWOW64"},
      {L"D:\\system32\\system32", L"D:\\SysWow64\\x", L"D:\\SysWow64\\SysWow64",
       L"D:\\System32\\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.systemX86) << " and "
                                    << ToUtf8(c.system));
    CFakeFolders folders = Wow64Folders();
    folders.folders[FolderSystemX86] = c.systemX86;
    folders.folders[FolderSystem] = c.system;
    auto script = EmptyScript();
    ASSERT_TRUE(script->DefinePathMacros("C:\\T\\", &folders));
    EXPECT_EQ(c.sys32, Value(*script, "sys32"));
    EXPECT_EQ(c.sys32, Value(*script, "sys"));
    EXPECT_EQ(c.sys64, Value(*script, "sys64"));
  }
}

TEST(PathMacrosTest, On32BitWindowsTheThreeFoldersAgree) {
  // The 32-bit fake keeps the WOW64 table's x86 answers, yet every pf and sys macro follows
  // FolderProgramFiles and FolderSystem. The x86 answers, such as "System32" with a capital S,
  // show up in none of them.
  CFakeFolders folders = Wow64Folders();
  CFakeFolders native(false);
  native.folders = folders.folders;
  native.folders[FolderProgramFiles] = L"C:\\Program Files";
  native.folders[FolderSystem] = L"C:\\Windows\\system32";
  auto script = EmptyScript();
  ASSERT_TRUE(script->DefinePathMacros("C:\\T\\", &native));
  // No switches: on 32-bit Windows redirection is left alone.
  EXPECT_EQ(0, native.switches_);
  for (const char* macro : {"pf", "pf32", "pf64"}) {
    EXPECT_EQ(L"C:\\Program Files", Value(*script, macro)) << macro;
  }
  for (const char* macro : {"sys", "sys32", "sys64"}) {
    EXPECT_EQ(L"C:\\Windows\\system32", Value(*script, macro)) << macro;
  }
  // LangEnUs gives "1".
  EXPECT_EQ(L"1", Value(*script, "language"));
}

TEST(PathMacrosTest, TheFirstFailingQueryEndsTheWork) {
  // Macros are defined in a fixed order and stop at the first failed query. pf32 comes first, pf64
  // before the system folders, commonappdata before usercommon and srcroot before userdesktop.
  // language is missing after every failure shown.
  const struct {
    ShellFolder missing;
    const char* lastDefined;  // defined before the failure
    const char* notDefined;
  } cases[] = {
      {FolderProgramFilesX86, nullptr, "pf32"},
      {FolderSystemX86, "pf64", "sys32"},
      {FolderCommonDesktop, "commonappdata", "usercommon"},
      {FolderDesktop, "srcroot", "userdesktop"},
  };
  for (const auto& c : cases) {
    CFakeFolders folders = Wow64Folders();
    folders.folders.erase(c.missing);
    auto script = EmptyScript();
    EXPECT_FALSE(script->DefinePathMacros("C:\\T\\", &folders)) << c.missing;
    // Redirection is back on even when a system query failed midway.
    EXPECT_FALSE(folders.redirectionOff_);
    if (c.lastDefined) {
      EXPECT_NE(L"<missing>", Value(*script, c.lastDefined)) << c.missing;
    }
    EXPECT_EQ(L"<missing>", Value(*script, c.notDefined)) << c.missing;
    EXPECT_EQ(L"<missing>", Value(*script, "language")) << c.missing;
  }
}

TEST(PathMacrosTest, EmptyRootsAndEmptyFoldersDefineNothingMore) {
  CFakeFolders folders = Wow64Folders();
  auto script = EmptyScript();
  // An empty or null root fails before any macro is defined.
  EXPECT_FALSE(script->DefinePathMacros("", &folders));
  EXPECT_FALSE(script->DefinePathMacros(nullptr, &folders));
  EXPECT_EQ(L"<missing>", Value(*script, "language"));
  EXPECT_EQ(L"<missing>", Value(*script, "pf"));

  // The same script is reused. An empty Windows folder counts as a failure that falls after sys64
  // has been defined but before win.
  folders.folders[FolderWindows] = L"";
  EXPECT_FALSE(script->DefinePathMacros("C:\\T\\", &folders));
  EXPECT_EQ(L"C:\\Windows\\System32", Value(*script, "sys64"));
  EXPECT_EQ(L"<missing>", Value(*script, "win"));
}

TEST(PathMacrosTest, MacrosExpandInTheScriptsCodePage) {
  auto script = LoadScript(
      "<?xml version=\"1.0\" encoding=\"gbk\"?><Config><SetupInfo>"
      "<InstallDir>$(pf)\\Maker</InstallDir></SetupInfo></Config>");
  CFakeFolders folders = Wow64Folders();
  // The folder's wide text must convert into the script's GBK code page for the substituted value
  // to read back unchanged.
  folders.folders[FolderProgramFilesX86] = L"C:\\程序";
  ASSERT_TRUE(script->DefinePathMacros("C:\\T\\", &folders));
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_EQ(L"C:\\程序\\Maker", Value(*script, "InstallDir"));
}

TEST(ParentDirectoryTest, CutsAfterTheLastSeparator) {
  const struct {
    const wchar_t* path;
    bool ok;
    const wchar_t* parent;
  } cases[] = {
      {L"C:\\Users\\Public\\Desktop", true, L"C:\\Users\\Public\\"},
      {L"C:\\Users\\Public\\Desktop\\", true, L"C:\\Users\\Public\\"},
      {L"C:\\", false, L"C:\\"},
      {L"Desktop", false, L"Desktop"},
      {L"", false, L""},
  };
  for (const auto& c : cases) {
    CDualString path(c.path);
    EXPECT_EQ(c.ok, ParentDirectory(&path)) << path.Narrow();
    EXPECT_EQ(c.parent, path.WideString());
  }
  // Three characters of drive and 257 of name, 260 in all, fail even though the path has a
  // separator.
  CDualString tooLong(std::wstring(L"C:\\") + std::wstring(257, L'a'));
  EXPECT_FALSE(ParentDirectory(&tooLong));
}

TEST(StandardFoldersTest, BothBitnessesFollowAStandardWindows) {
  // CStandardFolders gives a standard installation's folders for either bitness, spelling the
  // 32-bit system folder "SysWOW64".
  for (bool win64 : {true, false}) {
    CStandardFolders folders(win64);
    auto script = EmptyScript();
    ASSERT_TRUE(script->DefinePathMacros("C:\\T\\", &folders));
    EXPECT_EQ(win64 ? L"C:\\Program Files (x86)" : L"C:\\Program Files", Value(*script, "pf"));
    EXPECT_EQ(L"C:\\Program Files", Value(*script, "pf64"));
    EXPECT_EQ(win64 ? L"C:\\Windows\\SysWOW64" : L"C:\\Windows\\System32", Value(*script, "sys"));
    EXPECT_EQ(L"C:\\Windows\\System32", Value(*script, "sys64"));
  }
}

}  // namespace
