// Unattended runs as a deployment tool starts them: "/QUIET" in every mode,
// with and without "/LOG", watched from here for any window of the setup,
// with the exit code read on the Windows side and the log read line by
// line. The quiet product (tests/app/packages/quiet) installs into a
// directory of its own and its helper waits on events of its own, so these
// tests run beside the dialog tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "actions/win/file_operations.h"
#include "base/win/scoped_handle.h"
#include "setup_log_lines.h"
#include "setup_runs.h"
#include "ui_driver.h"

namespace {

using namespace ui_test;

constexpr wchar_t kReached[] = L"SetupQuietTest.Reached";
constexpr wchar_t kGo[] = L"SetupQuietTest.Go";
constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"{7A3C2D10-5F00-4A11-9C20-SETUPQUIET}";
constexpr char kPayload[] = "payload of the quiet test product";

const bool kOwnTemporaryDirectory = UseOwnTemporaryDirectory(L"setup_quiet_");

class SetupQuietTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testDir_ = ProgramFiles() + L"\\SetupQuietTest";
    (void)DeleteDirectoryTree(testDir_.c_str());
    ASSERT_TRUE(::CreateDirectoryW(testDir_.c_str(), nullptr));
    logDir_ = testDir_ + L"\\log files";
    ASSERT_TRUE(::CreateDirectoryW(logDir_.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW((OwnDirectory() + L"\\ui_helper.exe").c_str(),
                            (testDir_ + L"\\ui_helper.exe").c_str(), FALSE));
    ASSERT_TRUE(WriteWhole(testDir_ + L"\\held.txt", "held"));
    reached_.Reset(::CreateEventW(nullptr, FALSE, FALSE, kReached));
    go_.Reset(::CreateEventW(nullptr, TRUE, TRUE, kGo));  // the helper passes unless held
    ASSERT_TRUE(reached_ && go_);
    before_ = ExtractionDirectories();
  }
  void TearDown() override {
    ::SetEvent(go_.Get());
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY, 0);
    (void)DeleteDirectoryTree(testDir_.c_str());
  }

  // Those made since the test began and still there. An uninstaller copy's
  // directory of an earlier test may still go meanwhile: its command
  // interpreter removes it after the copy has ended.
  std::set<std::wstring> NewExtractionDirectories() const {
    std::set<std::wstring> made;
    for (const std::wstring& name : ExtractionDirectories()) {
      if (!before_.count(name)) made.insert(name);
    }
    return made;
  }

  std::wstring Product(const wchar_t* name) const { return testDir_ + L"\\Quiet\\" + name; }
  static std::wstring SetupProgram() { return OwnDirectory() + L"\\setup_ui_quiet.exe"; }
  std::wstring SetupCopy(const wchar_t* name) const {
    const std::wstring copy = testDir_ + L"\\" + name;
    EXPECT_TRUE(::CopyFileW(SetupProgram().c_str(), copy.c_str(), FALSE));
    return copy;
  }
  // A copy whose package has one byte changed: a download gone wrong.
  std::wstring DamagedCopy() const {
    std::string bytes = ReadWhole(SetupProgram());
    const size_t at = bytes.find(kPayload);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ 0x20);
    const std::wstring copy = testDir_ + L"\\damaged setup.exe";
    EXPECT_TRUE(WriteWhole(copy, bytes));
    return copy;
  }

  // Runs the setup to its end and answers its exit code; no window of it
  // may appear meanwhile.
  DWORD RunQuiet(const std::wstring& program, const std::wstring& arguments,
                 const std::wstring& directory = std::wstring()) {
    CDrivenProcess setup;
    EXPECT_TRUE(setup.Start(program, arguments, directory));
    return ExitCodeWithoutWindows(&setup);
  }

  std::wstring testDir_;
  std::wstring logDir_;
  ScopedHandle reached_, go_;
  std::set<std::wstring> before_;
};

// The switch in any letter case, its synonym, beside "/S", with the same
// or a newer version installed: nothing asks, nothing shows, and the log
// tells the run from the program's version to the exit code.
TEST_F(SetupQuietTest, AQuietInstallationShowsNothingAndLogsEachStep) {
  const struct {
    const wchar_t* switches;
    const wchar_t* installed;  // empty: not installed
    const char* mode;
    const char* installedLine;
  } cases[] = {
      {L"/QUIET", L"", "Run mode: install, quiet", nullptr},
      {L"/qn /S", L"3.1.4.1", "Run mode: install, silent, quiet",
       "The same version is installed: installing over it without asking"},
      {L"/Quiet", L"3.2.0.0", "Run mode: install, quiet",
       "A newer version is installed: installing over it without asking"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    if (*c.installed) {
      ASSERT_TRUE(WriteDisplayVersion(kUninstallKey, c.installed));
    }
    const std::wstring log = logDir_ + L"\\run " + std::to_wstring(index++) + L".log";
    // "/LOG PATH" and "/LOG=PATH", each quoted for the space in it.
    const std::wstring logSwitch =
        index % 2 ? L"/LOG \"" + log + L"\"" : L"\"/LOG=" + log + L"\"";
    EXPECT_EQ(0u, RunQuiet(SetupProgram(), std::wstring(c.switches) + L" " + logSwitch));
    EXPECT_TRUE(Exists(Product(L"two.txt")));
    EXPECT_TRUE(Exists(Product(L"finished.txt")));
    EXPECT_EQ(std::set<std::wstring>(), NewExtractionDirectories());
    const std::vector<std::string> lines = LogLines(log);
    std::vector<std::string> fragments = {
                                            "Command line: ",
                                            c.mode,
                                            "Windows ",
                                            "Language: ",
                                            "Extraction directory: ",
                                            "ProductCode: {7A3C2D10-5F00-4A11-9C20-SETUPQUIET}",
                                            "ProductName: Quiet Test",
                                            "Publisher: Setup Team",
                                            "Version: 3.1.4.1",
                                            "InstallDir: ",
                                            c.installedLine ? c.installedLine : "",
                                            "Action list \"Insall\": 5 actions",
                                            "Action 1 of 5: File \"Copying ",
                                            "Action 2 of 5: StartProcess",
                                            "Action 3 of 5: DelRegister",
                                            "Action 4 of 5: DelFile",
                                            // after the second-to-last action
                                            "Firefox step: ",
                                            "Action 5 of 5: File",
                                            "The action list ended: 0x00000000 success",
                                            "Finishing action File: 0x00000000 success",
                                            "Exit code 0",
                                        };
    if (!c.installedLine) fragments.erase(fragments.begin() + 11);
    EXPECT_EQ("", MissingInOrder(lines, fragments));
    EXPECT_EQ(1u, CountLines(lines, "0x00000002 Windows error"));
    EXPECT_EQ(1u, CountLines(lines, "failure tolerated: the run goes on"));
    (void)DeleteDirectoryTree(Product(L"").c_str());
    ASSERT_TRUE(WriteWhole(testDir_ + L"\\held.txt", "held"));
  }
}

// The watch itself: a silent run, which keeps its dialog out of sight but
// has one, is seen.
TEST_F(SetupQuietTest, TheWatchSeesTheHiddenDialogOfASilentRun) {
  CDrivenProcess setup;
  const std::wstring log = logDir_ + L"\\watched.log";
  ASSERT_TRUE(setup.Start(SetupProgram(), L"/S /LOG=\"" + log + L"\""));
  DWORD code = 0xBAD;
  std::vector<std::wstring> windows;
  ASSERT_TRUE(setup.WaitForExitWatchingWindows(&code, &windows));
  EXPECT_EQ(0u, code);
  EXPECT_EQ("", MissingInOrder(LogLines(log), {"Run mode: install, silent", "Exit code 0"}));
  EXPECT_NE(std::wstring::npos, Joined(windows).find(L"#32770")) << Utf8(Joined(windows));
}

TEST_F(SetupQuietTest, AQuietUninstallationRunsAtOnceAndEndsByItself) {
  ASSERT_EQ(0u, RunQuiet(SetupProgram(), L"/QUIET"));
  ASSERT_TRUE(WriteWhole(testDir_ + L"\\uninstall-source.txt", "source"));
  const std::wstring log = logDir_ + L"\\uninstall.log";
  EXPECT_EQ(0u, RunQuiet(SetupCopy(L"setup copy.exe"), L"/UNINSTALL /QUIET /LOG=\"" + log + L"\""));
  EXPECT_FALSE(Exists(Product(L"")));
  EXPECT_EQ("", MissingInOrder(LogLines(log), {"Run mode: uninstall, quiet",
                                               "Action list \"Uninstall\": 2 actions",
                                               "Exit code 0"}));
}

// The launcher hands "/QUIET" and "/LOG" to its copy and ends with the
// copy's exit code; the relative log path is the directory it started in.
TEST_F(SetupQuietTest, TheUninstallLauncherEndsWithItsQuietCopysExitCode) {
  const struct {
    bool sourcePresent;
    DWORD code;
  } cases[] = {{true, 0}, {false, 1603}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(0u, RunQuiet(SetupProgram(), L"/QUIET"));
    const std::wstring source = testDir_ + L"\\uninstall-source.txt";
    if (c.sourcePresent) {
      ASSERT_TRUE(WriteWhole(source, "source"));
    } else {
      ::DeleteFileW(source.c_str());
    }
    const std::wstring launcher = SetupCopy(L"Quiet Uninstall.exe");
    const std::wstring log = logDir_ + L"\\launcher " + std::to_wstring(c.code) + L".log";
    EXPECT_EQ(c.code, RunQuiet(launcher, L"/qn /LOG \"launcher " + std::to_wstring(c.code) +
                                             L".log\"", logDir_));
    EXPECT_EQ(c.sourcePresent, !Exists(Product(L"")));
    const std::string exit = "Exit code " + std::to_string(c.code);
    EXPECT_EQ("", MissingInOrder(LogLines(log), {"Run mode: uninstall launcher, quiet",
                                                 "Handing the uninstallation to ",
                                                 "Run mode: uninstall, quiet",
                                                 "Action list \"Uninstall\"", exit, exit}));
    (void)DeleteDirectoryTree(Product(L"").c_str());
  }
}

// What would have been a message ends the run with its exit code and a
// line in the log; a damaged setup writes nothing.
TEST_F(SetupQuietTest, WhatWouldBeAMessageIsAnExitCodeAndALogLine) {
  // A running "browser".
  const std::wstring browserDir = testDir_ + L"\\browser";
  ASSERT_TRUE(::CreateDirectoryW(browserDir.c_str(), nullptr));
  const std::wstring browser = browserDir + L"\\firefox.exe";
  ASSERT_TRUE(::CopyFileW((OwnDirectory() + L"\\ui_helper.exe").c_str(), browser.c_str(), FALSE));
  {
    CDrivenProcess running;
    ASSERT_TRUE(running.Start(browser, L"idle"));
    const std::wstring log = logDir_ + L"\\browser.log";
    EXPECT_EQ(1603u, RunQuiet(SetupProgram(), L"/QUIET /LOG=\"" + log + L"\""));
    EXPECT_EQ("", MissingInOrder(LogLines(log), {"Firefox or Chrome is running", "Exit code 1603"}));
    EXPECT_FALSE(Exists(Product(L"")));
    ::TerminateProcess(running.Handle(), 0);
    ::WaitForSingleObject(running.Handle(), kPatience);
  }
  {
    // Another instance, held in its install list.
    ::ResetEvent(go_.Get());
    CDrivenProcess first;
    ASSERT_TRUE(first.Start(SetupProgram(), L"/QUIET"));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(reached_.Get(), kPatience));
    const std::wstring log = logDir_ + L"\\second.log";
    EXPECT_EQ(1618u, RunQuiet(SetupProgram(), L"/QUIET /LOG=\"" + log + L"\""));
    EXPECT_EQ("", MissingInOrder(LogLines(log), {"Another instance of this product's setup is running",
                                                 "Exit code 1618"}));
    ::SetEvent(go_.Get());
    EXPECT_EQ(0u, ExitCodeWithoutWindows(&first));
    EXPECT_EQ(std::set<std::wstring>(), NewExtractionDirectories());
  }
  {
    (void)DeleteDirectoryTree(Product(L"").c_str());
    const std::wstring log = logDir_ + L"\\damaged.log";
    EXPECT_EQ(1603u, RunQuiet(DamagedCopy(), L"/QUIET /LOG=\"" + log + L"\""));
    EXPECT_EQ("", MissingInOrder(LogLines(log), {"The setup file is damaged", "Exit code 1603"}));
    EXPECT_FALSE(Exists(Product(L"")));
    EXPECT_EQ(std::set<std::wstring>(), NewExtractionDirectories());
  }
}

// Each run appends; a log that cannot be opened stops nothing.
TEST_F(SetupQuietTest, TheLogIsAppendedAndOneThatCannotBeOpenedStopsNothing) {
  const std::wstring log = logDir_ + L"\\twice.log";
  ASSERT_TRUE(WriteWhole(log, "kept\r\n"));
  EXPECT_EQ(0u, RunQuiet(SetupProgram(), L"/QUIET /LOG=\"" + log + L"\""));
  ASSERT_TRUE(WriteWhole(testDir_ + L"\\held.txt", "held"));
  EXPECT_EQ(0u, RunQuiet(SetupProgram(), L"/QUIET /LOG=\"" + log + L"\""));
  const std::string text = ReadWhole(log);
  EXPECT_EQ(0u, text.find("kept\r\n"));
  size_t starts = 0;
  for (size_t at = text.find("Setup 1.0.0.0 started"); at != std::string::npos;
       at = text.find("Setup 1.0.0.0 started", at + 1)) {
    ++starts;
  }
  EXPECT_EQ(2u, starts);

  (void)DeleteDirectoryTree(Product(L"").c_str());
  ASSERT_TRUE(WriteWhole(testDir_ + L"\\held.txt", "held"));
  EXPECT_EQ(0u, RunQuiet(SetupProgram(), L"/QUIET /LOG=\"" + testDir_ + L"\\no such\\x.log\""));
  EXPECT_TRUE(Exists(Product(L"finished.txt")));
  EXPECT_FALSE(Exists(testDir_ + L"\\no such"));
}

// A file the installation can only delete at the next restart: the log
// names it and the exit code asks for the restart.
TEST_F(SetupQuietTest, ADeletionLeftToTheNextRestartIsLogged) {
  ScopedHandle held(::CreateFileW((testDir_ + L"\\held.txt").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  const std::wstring log = logDir_ + L"\\restart.log";
  EXPECT_EQ(3010u, RunQuiet(SetupProgram(), L"/QUIET /LOG=\"" + log + L"\""));
  EXPECT_EQ("", MissingInOrder(LogLines(log), {"Left to the next restart: ", "Exit code 3010"}));
  EXPECT_EQ(1u, CountLines(LogLines(log), "held.txt to "));
}

}  // namespace
