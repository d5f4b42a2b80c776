#include "engine/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ModesAndSwitches) {
  struct Case {
    std::vector<std::wstring> arguments;
    const wchar_t* program;
    SetupMode mode;
    bool silent;
    bool uninstallCopy;
    bool selfDeletePermitted;
  } cases[] = {
      {{}, L"C:\\Users\\u\\Downloads\\Setup.exe", ModeInstall, false, false, true},
      {{L"/s", L"/uninstall"}, L"Setup.exe", ModeUninstall, true, false, true},
      {{L"/UNINSTALL", L"/S"}, L"Setup.exe", ModeUninstall, true, false, true},
      {{L"-S", L"/UnInstall"}, L"Setup.exe", ModeUninstall, true, false, true},
      {{L"/SILENT"}, L"Setup.exe", ModeInstall, true, false, true},
      {{L"/REPAIR", L"/UNINSTALL"}, L"Setup.exe", ModeRepair, false, false, true},
      {{L"/upgrade"}, L"Setup.exe", ModeUpgrade, false, false, true},
      {{L"/UNINSTALL_COPY", L"/S"}, L"Uninstallation_0A1B2C3D.exe", ModeUninstall, true, true,
       true},
      {{L"/uninstall", L"/uninstall_copy"}, L"Setup.exe", ModeUninstall, false, false, true},
      {{L"/quiet", L"--help", L"/S2", L""}, L"Setup.exe", ModeInstall, false, false, true},
      {{}, L"C:\\Program Files\\Product\\MyUninstall.exe", ModeUninstallLauncher, false, false,
       false},
      {{L"/S"}, L"D:\\setup-UNINSTALL.EXE.bak", ModeUninstallLauncher, true, false, false},
      // Only the file name counts, not its directory.
      {{}, L"C:\\uninstall.exe\\Setup.exe", ModeInstall, false, false, true},
      // A mode switch wins over the file name.
      {{L"/REPAIR"}, L"uninstall.exe", ModeRepair, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " " + testing::PrintToString(c.program));
    const CommandLineChoice choice = ParseCommandLine(c.arguments, c.program);
    EXPECT_EQ(c.mode, choice.mode);
    EXPECT_EQ(c.silent, choice.silent);
    EXPECT_EQ(c.uninstallCopy, choice.uninstallCopy);
    EXPECT_EQ(c.selfDeletePermitted, choice.selfDeletePermitted);
  }
}

TEST(CommandLine, NamesOfTheTemporaryFiles) {
  EXPECT_EQ(L"/UNINSTALL_COPY", UninstallCopyArguments(false));
  EXPECT_EQ(L"/UNINSTALL_COPY /S", UninstallCopyArguments(true));
  EXPECT_EQ(L"C:\\cmd.exe /c del \"C:\\Program Files\\P\\unins.exe\"",
            SelfDeleteCommandLine(L"C:\\cmd.exe", L"C:\\Program Files\\P\\unins.exe", L""));
  EXPECT_EQ(L"C:\\cmd.exe /c del \"C:\\T 1\\B_1\\U_1.exe\" & rd \"C:\\T 1\\B_1\\\"",
            SelfDeleteCommandLine(L"C:\\cmd.exe", L"C:\\T 1\\B_1\\U_1.exe", L"C:\\T 1\\B_1\\"));
  EXPECT_EQ(L"C:\\T\\BrannicV2Package_00C0FFEE\\", ExtractionDirectoryName(L"C:\\T\\", 0xC0FFEE));
  EXPECT_EQ(L"C:\\T\\Uninstallation_FFFFFFFF.exe", UninstallCopyName(L"C:\\T\\", 0xFFFFFFFF));
}

}  // namespace
