/*
 * Tests the command-line rules of setup. ParseCommandLine turns the arguments and the program path
 * into a mode and flags. UninstallCopyArguments and QuoteArgument build the uninstall copy's
 * arguments, ResolveAgainst anchors a log path to the start directory, and the naming helpers
 * build temporary paths and the command that deletes them. Each test loops over a table, with
 * SCOPED_TRACE naming the row that fails.
 */
#include "engine/command_line.h"

#include <gtest/gtest.h>

namespace {

// Switches match in any case, and "/S" also works as "-S". An argument not spelled as a known
// switch, like "/quietly", "/S2" or an empty one, is ignored. "/REPAIR" holds against a later
// "/UNINSTALL". Without a mode switch, a file name containing "uninstall" in any case selects
// ModeUninstallLauncher, and only those rows expect selfDeletePermitted to be false.
TEST(CommandLine, ModesAndSwitches) {
  struct Case {
    std::vector<std::wstring> arguments;
    const wchar_t* program;
    SetupMode mode;
    bool silent;
    // Expected true only in the row whose program is named like UninstallCopyName's output. Beside
    // "/uninstall" with a Setup.exe program, "/uninstall_copy" leaves this flag false, and silent
    // false too.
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
      {{L"/quietly", L"--help", L"/S2", L""}, L"Setup.exe", ModeInstall, false, false, true},
      {{}, L"C:\\Program Files\\Product\\MyUninstall.exe", ModeUninstallLauncher, false, false,
       false},
      {{L"/S"}, L"D:\\setup-UNINSTALL.EXE.bak", ModeUninstallLauncher, true, false, false},
      // Only the file name counts, not its directory.
      {{}, L"C:\\uninstall.exe\\Setup.exe", ModeInstall, false, false, true},
      // A mode switch wins over the file name.
      {{L"/REPAIR"}, L"uninstall.exe", ModeRepair, false, false, true},
  };
  for (const Case& c : cases) {
    // Both the arguments and the path are printed, since a row's mode can come from the path
    // alone.
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " " + testing::PrintToString(c.program));
    const CommandLineChoice choice = ParseCommandLine(c.arguments, c.program);
    EXPECT_EQ(c.mode, choice.mode);
    EXPECT_EQ(c.silent, choice.silent);
    EXPECT_EQ(c.uninstallCopy, choice.uninstallCopy);
    EXPECT_EQ(c.selfDeletePermitted, choice.selfDeletePermitted);
  }
}

// "/QUIET" and "/LOG" beside the other switches: the quiet flag and the
// log's path as given; the mode and silent flag as without them.
TEST(CommandLine, QuietAndLog) {
  // "/quiet" and "/QN" set quiet in any case, apart from "/S", while "/q", "/quiet=1", "-quiet"
  // and "/qb" set nothing. The path comes from "/LOG=path" or from the argument after a bare
  // "/LOG". The last "/LOG" wins, a bare one with no path after it clears the path, and
  // "/LOGFILE=" and "/LOG:" are not the log switch.
  struct Case {
    std::vector<std::wstring> arguments;
    bool quiet;
    const wchar_t* logPath;
    SetupMode mode;
    bool silent;
  } cases[] = {
      {{L"/quiet"}, true, L"", ModeInstall, false},
      {{L"/QUIET"}, true, L"", ModeInstall, false},
      {{L"/QN"}, true, L"", ModeInstall, false},
      {{L"/qn", L"/uninstall"}, true, L"", ModeUninstall, false},
      {{L"/S"}, false, L"", ModeInstall, true},
      {{L"/Quiet", L"/s"}, true, L"", ModeInstall, true},
      {{L"/q", L"/quiet=1", L"-quiet", L"/qb"}, false, L"", ModeInstall, false},
      {{L"/LOG=C:\\a b\\x.log"}, false, L"C:\\a b\\x.log", ModeInstall, false},
      {{L"/log=Setup.LOG"}, false, L"Setup.LOG", ModeInstall, false},
      {{L"/LOG", L"C:\\a b\\x.log", L"/QUIET"}, true, L"C:\\a b\\x.log", ModeInstall, false},
      {{L"/Log", L"logs\\run.txt"}, false, L"logs\\run.txt", ModeInstall, false},
      {{L"/LOG="}, false, L"", ModeInstall, false},
      {{L"/QUIET", L"/LOG"}, true, L"", ModeInstall, false},
      // A switch after "/LOG" is no path, and it still counts.
      {{L"/LOG", L"/S"}, false, L"", ModeInstall, true},
      {{L"/LOG", L"-s"}, false, L"", ModeInstall, true},
      {{L"/LOG", L"/UNINSTALL"}, false, L"", ModeUninstall, false},
      {{L"/LOG", L"/LOG=b.log"}, false, L"b.log", ModeInstall, false},
      // A path taken by "/LOG" is no switch, whatever it spells.
      {{L"/LOG", L"uninstall", L"/repair"}, false, L"uninstall", ModeRepair, false},
      {{L"/LOG=a.log", L"/LOG=b.log"}, false, L"b.log", ModeInstall, false},
      {{L"/LOG=a.log", L"/LOG"}, false, L"", ModeInstall, false},
      {{L"/LOGFILE=a.log", L"/LOG:a.log"}, false, L"", ModeInstall, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLineChoice choice = ParseCommandLine(c.arguments, L"Setup.exe");
    EXPECT_EQ(c.quiet, choice.quiet);
    EXPECT_EQ(c.logPath, choice.logPath);
    EXPECT_EQ(c.mode, choice.mode);
    EXPECT_EQ(c.silent, choice.silent);
  }
}

// The uninstaller's launcher hands its switches on; quoted so that the
// command-line splitting gives each back whole.
TEST(CommandLine, TheCopyIsHandedTheLaunchersSwitches) {
  // "/S", "/QUIET" and "/LOG=path" appear only when set, always in that order after
  // "/UNINSTALL_COPY". A path with a space gets the whole "/LOG=..." argument quoted, which is the
  // form QuietAndLog shows ParseCommandLine reading as one path.
  struct Case {
    bool silent;
    bool quiet;
    const wchar_t* logPath;
    const wchar_t* arguments;
  } cases[] = {
      {false, false, L"", L"/UNINSTALL_COPY"},
      {true, false, L"", L"/UNINSTALL_COPY /S"},
      {false, true, L"", L"/UNINSTALL_COPY /QUIET"},
      {true, true, L"C:\\logs\\u.log", L"/UNINSTALL_COPY /S /QUIET /LOG=C:\\logs\\u.log"},
      {false, true, L"C:\\a b\\x.log", L"/UNINSTALL_COPY /QUIET \"/LOG=C:\\a b\\x.log\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(c.arguments, UninstallCopyArguments(c.silent, c.quiet, c.logPath));
  }
}

// Only an argument that is empty or holds a space, tab or double quote is wrapped in quotes.
// Inside, a backslash stays single unless a quote follows it. For "a\"b", the one backslash
// becomes two and one more escapes the quote, giving three. A trailing backslash is doubled so
// that the closing quote stays a quote.
TEST(CommandLine, QuotingAnArgument) {
  struct Case {
    const wchar_t* argument;
    const wchar_t* quoted;
  } cases[] = {
      {L"plain", L"plain"},
      {L"", L"\"\""},
      {L"C:\\a b\\x.log", L"\"C:\\a b\\x.log\""},
      {L"tab\there", L"\"tab\there\""},
      // Backslashes before the closing quote, or before a quote of the
      // text, stand for themselves only when doubled.
      {L"C:\\a b\\", L"\"C:\\a b\\\\\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.argument));
    EXPECT_EQ(c.quoted, QuoteArgument(c.argument));
  }
}

// A relative log path is taken from the directory setup was started in.
TEST(CommandLine, PathsResolveAgainstTheStartDirectory) {
  // A relative path is joined with one backslash whether or not the start ends in one, and ".." is
  // not folded. Drive-letter and "\\" server paths come back unchanged, in either slash. A path
  // starting with one backslash takes only the start's drive, and an empty path stays empty.
  struct Case {
    const wchar_t* start;
    const wchar_t* path;
    const wchar_t* resolved;
  } cases[] = {
      {L"C:\\Users\\u\\Downloads", L"setup.log", L"C:\\Users\\u\\Downloads\\setup.log"},
      {L"C:\\Users\\u\\Downloads\\", L"logs\\setup.log", L"C:\\Users\\u\\Downloads\\logs\\setup.log"},
      {L"C:\\work", L"..\\setup.log", L"C:\\work\\..\\setup.log"},
      {L"C:\\work", L"D:\\logs\\setup.log", L"D:\\logs\\setup.log"},
      {L"C:\\work", L"d:/logs/setup.log", L"d:/logs/setup.log"},
      {L"C:\\work", L"\\\\server\\share\\setup.log", L"\\\\server\\share\\setup.log"},
      {L"C:\\work", L"\\logs\\setup.log", L"C:\\logs\\setup.log"},
      {L"D:\\", L"a b.log", L"D:\\a b.log"},
      {L"C:\\work", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.start) + L" + " + c.path));
    EXPECT_EQ(c.resolved, ResolveAgainst(c.start, c.path));
  }
}

TEST(CommandLine, NamesOfTheTemporaryFiles) {
  // An empty directory argument leaves out the " & rd" part that would remove it.
  EXPECT_EQ(L"C:\\cmd.exe /c del \"C:\\Program Files\\P\\unins.exe\"",
            SelfDeleteCommandLine(L"C:\\cmd.exe", L"C:\\Program Files\\P\\unins.exe", L""));
  EXPECT_EQ(L"C:\\cmd.exe /c del \"C:\\T 1\\B_1\\U_1.exe\" & rd \"C:\\T 1\\B_1\\\"",
            SelfDeleteCommandLine(L"C:\\cmd.exe", L"C:\\T 1\\B_1\\U_1.exe", L"C:\\T 1\\B_1\\"));
  // The extra true puts "set /p w=" first, so cmd reads a line of standard input before deleting.
  EXPECT_EQ(L"C:\\cmd.exe /c set /p w= & del \"C:\\T\\B_1\\u.exe\" & rd \"C:\\T\\B_1\\\"",
            SelfDeleteCommandLine(L"C:\\cmd.exe", L"C:\\T\\B_1\\u.exe", L"C:\\T\\B_1\\", true));
  // The number becomes eight uppercase hex digits with leading zeros, so 0xC0FFEE is written
  // 00C0FFEE. The copy's name below uses the same width.
  EXPECT_EQ(L"C:\\T\\BrannicV2Package_00C0FFEE\\", ExtractionDirectoryName(L"C:\\T\\", 0xC0FFEE));
  EXPECT_EQ(L"C:\\T\\Uninstallation_FFFFFFFF.exe", UninstallCopyName(L"C:\\T\\", 0xFFFFFFFF));
}

}  // namespace
