// The built-in macros from the shell of the running Windows: on a 64-bit
// Windows the 32-bit and native folders differ, on a 32-bit one they agree.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "script/setup_script.h"
#include "script/win/shell_folders.h"
#include "script_test_util.h"
#include "test_env.h"

using script_test::ConfigScript;
using script_test::LoadScript;
using script_test::Value;

namespace {

TEST(ShellFoldersTest, FolderMacrosFollowTheBitnessOfWindows) {
  auto script = LoadScript(ConfigScript(""));
  // The package directory given here comes back unchanged as srcroot, trailing backslash included.
  ASSERT_TRUE(script->DefinePathMacros("C:\\Temp\\Pkg\\"));
  const std::wstring pf = Value(*script, "pf"), pf32 = Value(*script, "pf32"),
                     pf64 = Value(*script, "pf64"), sys = Value(*script, "sys"),
                     sys32 = Value(*script, "sys32"), sys64 = Value(*script, "sys64");
  EXPECT_EQ(pf, pf32);
  EXPECT_EQ(sys, sys32);
  // When test_env reports a 64-bit prefix, the 32-bit folders differ from the native ones, and the
  // 32-bit program files path is the native one with " (x86)" appended.
  if (test_env::InWin64Prefix()) {
    EXPECT_NE(pf32, pf64);
    EXPECT_NE(sys32, sys64);
    EXPECT_EQ(pf32, pf64 + L" (x86)");
  } else {
    EXPECT_EQ(pf32, pf64);
    EXPECT_EQ(sys32, sys64);
  }
  for (const char* macro : {"win", "userappdata", "commonappdata", "usercommon", "userprograms",
                            "commonprograms", "userdesktop", "commondesktop", "srcexe"}) {
    EXPECT_NE(L"<missing>", Value(*script, macro)) << macro;
    EXPECT_NE(L"", Value(*script, macro)) << macro;
  }
  // usercommon names a parent directory and keeps its trailing backslash.
  EXPECT_EQ(L'\\', Value(*script, "usercommon").back());
  EXPECT_EQ(L"C:\\Temp\\Pkg\\", Value(*script, "srcroot"));
}

// Each user and common folder macro names the folder the shell gives for its
// constant (as the default path, the kind the macros take), not a neighbour.
TEST(ShellFoldersTest, UserAndCommonFolderMacrosNameTheirFolders) {
  auto script = LoadScript(ConfigScript(""));
  ASSERT_TRUE(script->DefinePathMacros("C:\\Temp\\Pkg\\"));
  const struct {
    const char* macro;
    int folder;
  } cases[] = {
      {"win", CSIDL_WINDOWS},
      {"userappdata", CSIDL_APPDATA},
      {"commonappdata", CSIDL_COMMON_APPDATA},
      {"userprograms", CSIDL_PROGRAMS},
      {"commonprograms", CSIDL_COMMON_PROGRAMS},
      {"userdesktop", CSIDL_DESKTOPDIRECTORY},
      {"commondesktop", CSIDL_COMMON_DESKTOPDIRECTORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(S_OK, ::SHGetFolderPathW(nullptr, c.folder, nullptr, SHGFP_TYPE_DEFAULT, path));
    EXPECT_EQ(path, Value(*script, c.macro));
  }
  wchar_t commonDesktop[MAX_PATH] = {};
  ASSERT_EQ(S_OK, ::SHGetFolderPathW(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr,
                                     SHGFP_TYPE_DEFAULT, commonDesktop));
  // The expected usercommon is the common desktop path cut just after its last backslash; for
  // example, C:\Users\Public\Desktop gives C:\Users\Public\.
  const std::wstring parent(commonDesktop, wcsrchr(commonDesktop, L'\\') + 1);
  EXPECT_EQ(parent, Value(*script, "usercommon"));
}

TEST(ShellFoldersTest, GetFolderPathPreparesTheCodePage) {
  CDualString windows;
  ASSERT_EQ(kOk, GetFolderPath(FolderWindows, 936, &windows));
  // The result carries the code page passed in, 936 here, for its narrow form.
  EXPECT_EQ(936u, windows.NarrowCodePage());
  EXPECT_FALSE(windows.IsEmpty());
  // A ShellFolder value that GetFolderPath does not handle makes it return something other than
  // kOk.
  EXPECT_NE(kOk, GetFolderPath(static_cast<ShellFolder>(0x7F), 936, &windows));
}

}  // namespace
