// The built-in macros from the shell of the running Windows: on a 64-bit
// Windows the 32-bit and native folders differ, on a 32-bit one they agree.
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
  ASSERT_TRUE(script->DefinePathMacros("C:\\Temp\\Pkg\\"));
  const std::wstring pf = Value(*script, "pf"), pf32 = Value(*script, "pf32"),
                     pf64 = Value(*script, "pf64"), sys = Value(*script, "sys"),
                     sys32 = Value(*script, "sys32"), sys64 = Value(*script, "sys64");
  EXPECT_EQ(pf, pf32);
  EXPECT_EQ(sys, sys32);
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
  EXPECT_EQ(L'\\', Value(*script, "usercommon").back());
  EXPECT_EQ(L"C:\\Temp\\Pkg\\", Value(*script, "srcroot"));
}

TEST(ShellFoldersTest, GetFolderPathPreparesTheCodePage) {
  CDualString windows;
  ASSERT_EQ(kOk, GetFolderPath(FolderWindows, 936, &windows));
  EXPECT_EQ(936u, windows.NarrowCodePage());
  EXPECT_FALSE(windows.IsEmpty());
  EXPECT_NE(kOk, GetFolderPath(static_cast<ShellFolder>(0x7F), 936, &windows));
}

}  // namespace
