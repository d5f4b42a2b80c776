// The certificate step with a certutil that records its command lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/setup_log.h"
#include "recording_log.h"
#include "root_cert_fixture.h"

namespace {

using browser_test::CEnvironmentVariable;
using browser_test::CToolDirectory;
using browser_test::CurrentDirectory;
using browser_test::HelperPath;
using browser_test::LogLines;
using browser_test::ProgramPath;
using browser_test::RootCertStepTest;
using browser_test::WriteFileBytes;

std::vector<std::string> TurnFor(const std::string& database) {
  return {"certutil.exe -D -n \"VOWSSROOT\" -d \"" + database + "\"",
          "certutil.exe -A -n \"VOWSSROOT\" -t \"CT,C,C\" -i \"VoWssRoot.cer\" .\\VoWssRoot.cer -d \"" +
              database + "\"",
          "certutil.exe -L -d \"" + database + "\""};
}

TEST_F(RootCertStepTest, WithoutAProfileListTheCommandsRunOnceWithAnEmptyDatabase) {
  UseRecordingCertutil();
  AddCertificate(L"VoWssRoot.cer");
  EXPECT_TRUE(Import());
  EXPECT_EQ(TurnFor(""), Commands());
}

TEST_F(RootCertStepTest, EachDatabaseOfTheProfileGetsItsTurn) {
  const struct {
    const char* what;
    bool cert9;
  } cases[] = {{"only the older database", false}, {"with cert9.db", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseRecordingCertutil();
    AddCertificate(L"VoWssRoot.cer");
    const std::string profile = ToUtf8(MakeProfile("Profiles\\turns.default", true, c.cert9, false));
    ::DeleteFileW(log_.c_str());
    EXPECT_TRUE(Import());
    std::vector<std::string> expected = TurnFor(profile);
    if (c.cert9) {
      const std::vector<std::string> sql = TurnFor("sql:" + profile);
      expected.insert(expected.end(), sql.begin(), sql.end());
    }
    EXPECT_EQ(expected, Commands());
  }
}

// The administrator's log names the certificate, the profile and each
// command with its outcome, in the order they ran.
TEST_F(RootCertStepTest, TheLogNamesEachCommandAndItsOutcome) {
  UseRecordingCertutil();
  AddCertificate(L"VoWssRoot.cer");
  const std::string profile = ToUtf8(MakeProfile("Profiles\\logged.default", true, true, false));
  CSetupLog log;
  std::vector<std::string> lines;
  log_test::Record(&log, &lines);
  {
    CEnvironmentVariable logVariable(L"TOOL_PROBE_LOG", log_);
    EXPECT_TRUE(ImportRootCertToFirefoxUnder(certDir_.Path().c_str(),
                                             appData_.Path().wstring().c_str(), &log));
  }
  std::vector<std::string> commands = TurnFor(profile);
  const std::vector<std::string> sql = TurnFor("sql:" + profile);
  commands.insert(commands.end(), sql.begin(), sql.end());
  const std::vector<std::string> texts = log_test::Texts(lines);
  ASSERT_EQ(1 + commands.size(), texts.size());
  EXPECT_EQ("Firefox step: certificate VoWssRoot.cer, profile " + profile + " (with cert9.db)",
            texts[0]);
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i]);
    // The recording certutil answers -L with a listing that holds the
    // nickname.
    const std::string outcome = i % 3 == 2 ? ": ran, VOWSSROOT listed" : ": ran";
    EXPECT_EQ("Firefox step: " + commands[i] + outcome, texts[1 + i]);
  }
}

TEST_F(RootCertStepTest, TheFirstFileNamedRootWithCerIsTheCertificate) {
  const struct {
    const char* what;
    std::vector<const wchar_t*> files;
    bool found;
  } cases[] = {
      {"the product's own name", {L"VoWssRoot.cer"}, true},
      {"the name in another letter case", {L"MyROOT.cer"}, true},
      {"\".cer\" in another letter case", {L"root.CER"}, false},
      {"no root in the name", {L"intermediate.cer", L"readme.txt"}, false},
      {"several that qualify", {L"bRoot.cer", L"aRoot.cer", L"cRoot.cer", L"zzz.txt"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CToolDirectory certDir("CertToReg");
    ASSERT_TRUE(certDir.Add(L"qRelay.exe", HelperPath(L"qRelay.exe")));
    ASSERT_TRUE(certDir.Add(L"certutil.exe", HelperPath(L"tool_probe.exe")));
    for (const wchar_t* file : c.files) ASSERT_TRUE(certDir.Add(file, HelperPath(L"root_A.cer")));
    const std::wstring log = certDir.PathOf(L"certutil.log");
    bool imported = false;
    {
      CEnvironmentVariable logVariable(L"TOOL_PROBE_LOG", log);
      imported = ImportRootCertToFirefoxUnder(certDir.Path().c_str(),
                                              appData_.Path().wstring().c_str());
    }
    EXPECT_EQ(c.found, imported);
    const std::vector<std::wstring> lines = LogLines(log);
    if (!c.found) {
      EXPECT_TRUE(lines.empty()) << "no command runs without a certificate";
      continue;
    }
    // The first in the order the directory lists its entries.
    std::wstring first;
    WIN32_FIND_DATAW entry = {};
    HANDLE listing = ::FindFirstFileW((certDir.Path() + L"\\*.cer").c_str(), &entry);
    ASSERT_NE(INVALID_HANDLE_VALUE, listing);
    do {
      if (wcsstr(entry.cFileName, L".cer")) {
        first = entry.cFileName;
        break;
      }
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::wstring::npos, lines[1].find(L" -i \"" + first + L"\" ")) << ToUtf8(lines[1]);
  }
}

TEST_F(RootCertStepTest, AProfileListWithoutAProfileStopsTheStep) {
  UseRecordingCertutil();
  AddCertificate(L"VoWssRoot.cer");
  ASSERT_TRUE(WriteFileBytes(firefox_ + L"\\profiles.ini", "[General]\r\nVersion=2\r\n"));
  EXPECT_FALSE(Import());
  EXPECT_TRUE(LogLines(log_).empty());
}

TEST_F(RootCertStepTest, TheCurrentDirectoryIsRestored) {
  UseRecordingCertutil();
  test_env::ScratchDir elsewhere("elsewhere");
  const std::wstring previous = CurrentDirectory();
  ASSERT_TRUE(::SetCurrentDirectoryW(elsewhere.Path().wstring().c_str()));
  const std::wstring before = CurrentDirectory();

  EXPECT_FALSE(Import()) << "no certificate yet";
  EXPECT_EQ(ToUtf8(before), ToUtf8(CurrentDirectory()));
  AddCertificate(L"VoWssRoot.cer");
  EXPECT_TRUE(Import());
  EXPECT_EQ(ToUtf8(before), ToUtf8(CurrentDirectory()));
  const std::wstring missing = certDir_.Path() + L"\\missing";
  EXPECT_FALSE(ImportRootCertToFirefoxUnder(missing.c_str(), appData_.Path().wstring().c_str()));
  EXPECT_EQ(ToUtf8(before), ToUtf8(CurrentDirectory()));
  ::SetCurrentDirectoryW(previous.c_str());
}

// What a copy of this program started by the test below does: the step
// for the certificate directory and application data folder named in the
// variable, "CERTDIR|APPDATA".
constexpr wchar_t kChildVariable[] = L"BROWSER_TEST_CHILD";

std::wstring Environment(const wchar_t* name) {
  wchar_t value[2048] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 2048);
  return length && length < 2048 ? value : L"";
}

// The step as a copy of this program does it for the test below; skipped
// in every other run.
TEST(RootCertStepChild, RunsTheStepForItsParent) {
  const std::wstring child = Environment(kChildVariable);
  if (child.empty()) GTEST_SKIP() << "run only as a started copy";
  const size_t bar = child.find(L'|');
  EXPECT_TRUE(ImportRootCertToFirefoxUnder(child.substr(0, bar).c_str(),
                                           child.substr(bar + 1).c_str()));
}

// A certutil.exe lying beside the setup program (as in a Downloads folder)
// must not run instead of the one in the certificate directory.
TEST_F(RootCertStepTest, ACertutilBesideTheSetupProgramIsNotRun) {
  UseRecordingCertutil();
  AddCertificate(L"VoWssRoot.cer");
  CToolDirectory downloads("Downloads");
  ASSERT_TRUE(downloads.Add(L"Setup.exe", ProgramPath()));
  ASSERT_TRUE(downloads.Add(L"certutil.exe", HelperPath(L"tool_probe.exe")));

  CEnvironmentVariable childVariable(kChildVariable,
                                     certDir_.Path() + L"|" + appData_.Path().wstring());
  CEnvironmentVariable logVariable(L"TOOL_PROBE_LOG", log_);
  const std::wstring setup = downloads.PathOf(L"Setup.exe");
  DWORD exitCode = 1;
  std::string output;
  ASSERT_TRUE(browser_test::Capture(
      setup, L"Setup.exe --gtest_filter=RootCertStepChild.RunsTheStepForItsParent",
      &output, &exitCode));
  EXPECT_EQ(0u, exitCode) << output;
  EXPECT_EQ(3u, Commands().size());  // each from the certificate directory's certutil
}

}  // namespace
