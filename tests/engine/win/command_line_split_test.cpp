// The command-line rules behind Windows' own splitting of a command line,
// as a deployment tool types it and as the uninstaller's launcher builds
// its copy's.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "engine/command_line.h"

namespace {

// The arguments after the program name, split as the program would.
std::vector<std::wstring> Split(const std::wstring& commandLine) {
  int count = 0;
  ScopedLocalBlock block(::CommandLineToArgvW(commandLine.c_str(), &count));
  wchar_t** argv = static_cast<wchar_t**>(block.Get());
  std::vector<std::wstring> arguments;
  for (int i = 1; argv && i < count; ++i) arguments.push_back(argv[i]);
  return arguments;
}

TEST(CommandLineSplit, CommandLinesAsTyped) {
  struct Case {
    const wchar_t* commandLine;
    bool quiet;
    bool silent;
    const wchar_t* logPath;
  } cases[] = {
      {L"Setup.exe /QUIET \"/LOG=C:\\a b\\x.log\"", true, false, L"C:\\a b\\x.log"},
      {L"Setup.exe /LOG=\"C:\\a b\\x.log\" /S", false, true, L"C:\\a b\\x.log"},
      {L"Setup.exe /qn /LOG \"C:\\a b\\x.log\"", true, false, L"C:\\a b\\x.log"},
      {L"\"C:\\Program Files\\P\\Setup.exe\" /LOG setup.log /quiet", true, false, L"setup.log"},
      {L"Setup.exe /LOG= /QUIET", true, false, L""},
      {L"Setup.exe /QN /LOG", true, false, L""},
      {L"Setup.exe /LOG \"\" /S", false, true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine)));
    const CommandLineChoice choice = ParseCommandLine(Split(c.commandLine), L"Setup.exe");
    EXPECT_EQ(c.quiet, choice.quiet);
    EXPECT_EQ(c.silent, choice.silent);
    EXPECT_EQ(c.logPath, choice.logPath);
    EXPECT_EQ(ModeInstall, choice.mode);
  }
}

// What the launcher hands on comes back whole in the copy, spaces, quotes
// and a final backslash included.
TEST(CommandLineSplit, TheCopyReadsItsLaunchersSwitchesBack) {
  struct Case {
    bool silent;
    bool quiet;
    const wchar_t* logPath;
  } cases[] = {
      {false, false, L""},
      {true, true, L"C:\\logs\\u.log"},
      {false, true, L"C:\\a b\\x y.log"},
      {true, false, L"C:\\a b\\"},
      {false, true, L"\\\\server\\share name\\u.log"},
  };
  const std::wstring copy = L"C:\\Users\\u v\\Temp\\BrannicV2Package_1\\Uninstallation_2.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.logPath)));
    const std::wstring commandLine =
        QuoteArgument(copy) + L" " + UninstallCopyArguments(c.silent, c.quiet, c.logPath);
    const CommandLineChoice choice = ParseCommandLine(Split(commandLine), copy);
    EXPECT_EQ(ModeUninstall, choice.mode);
    EXPECT_TRUE(choice.uninstallCopy);
    EXPECT_EQ(c.silent, choice.silent);
    EXPECT_EQ(c.quiet, choice.quiet);
    EXPECT_EQ(c.logPath, choice.logPath);
  }
}

}  // namespace
