// The certificate step against the host's real NSS certutil, in
// Firefox-like profiles made with certutil -N.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "root_cert_fixture.h"
#include "scratch_dir.h"

namespace {

using browser_test::Exists;
using browser_test::HelperPath;
using browser_test::ListedCertificate;
using browser_test::ListedTrust;
using browser_test::ReadFileBytes;
using browser_test::Capture;
using browser_test::CToolDirectory;
using browser_test::CurrentDirectory;

using FirefoxNssTest = browser_test::RootCertStepTest;

const std::vector<std::string> kTrustedOnce = {"CT,C,C"};

// The stand-in itself: what it does with its arguments is what the tests
// below rely on.
TEST(CertutilStandIn, ItPassesTheHostsCertutilItsArgumentsAndExitCode) {
  test_env::ScratchDir profiles("standin");
  const std::wstring root = profiles.Path().wstring();
  const std::wstring certutil = HelperPath(L"certutil.exe");
  std::string output;
  DWORD exitCode = 0;
  for (bool sql : {true, false}) {
    SCOPED_TRACE(sql ? "sql:" : "bare");
    const std::wstring profile = root + (sql ? L"\\sql profile" : L"\\bare profile");
    ASSERT_TRUE(::CreateDirectoryW(profile.c_str(), nullptr));
    ASSERT_TRUE(Capture(certutil, L"certutil.exe -N -d \"" + std::wstring(sql ? L"sql:" : L"") +
                                      profile + L"\" --empty-password",
                        &output, &exitCode));
    EXPECT_EQ(0u, exitCode) << output;
    EXPECT_EQ(sql, Exists(profile + L"\\cert9.db"));
    EXPECT_EQ(!sql, Exists(profile + L"\\cert8.db"));
  }
  // A relative -i is found from the current directory.
  const std::wstring previous = CurrentDirectory();
  ASSERT_TRUE(::CopyFileW(HelperPath(L"root_A.cer").c_str(), (root + L"\\a root.cer").c_str(), FALSE));
  ASSERT_TRUE(::SetCurrentDirectoryW(root.c_str()));
  ASSERT_TRUE(Capture(certutil, L"certutil.exe -A -n VOWSSROOT -t \"CT,C,C\" -i \"a root.cer\" -d \"" +
                                    root + L"\\bare profile\"",
                      &output, &exitCode));
  ::SetCurrentDirectoryW(previous.c_str());
  EXPECT_EQ(0u, exitCode) << output;
  EXPECT_EQ(kTrustedOnce, ListedTrust(root + L"\\bare profile", false));
  // NSS's own failure comes back as the exit code.
  ASSERT_TRUE(Capture(certutil, L"certutil.exe -L -d \"sql:" + root + L"\\none\"", &output, &exitCode));
  EXPECT_EQ(255u, exitCode) << output;
}

// Runs the stand-in with its output in a file, and waits for it at most
// `patience` ms; false when it did not start or did not end in time (it is
// then stopped).
bool RunStandInBounded(const std::wstring& commandLine, const std::wstring& outputFile,
                       DWORD patience, DWORD* exitCode) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  ScopedHandle output(::CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, 0, nullptr));
  if (!output) {
    ADD_FAILURE() << "no output file: " << ::GetLastError();
    return false;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  PROCESS_INFORMATION started = {};
  std::wstring line = commandLine;
  if (!::CreateProcessW(HelperPath(L"certutil.exe").c_str(), &line[0], nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    ADD_FAILURE() << "the stand-in did not start: " << ::GetLastError();
    return false;
  }
  ScopedHandle process(started.hProcess), thread(started.hThread);
  if (::WaitForSingleObject(process.Get(), patience) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the stand-in did not end within " << patience << " ms";
    ::TerminateProcess(process.Get(), 1);
    ::WaitForSingleObject(process.Get(), patience);
    return false;
  }
  return ::GetExitCodeProcess(process.Get(), exitCode) != FALSE;
}

// NSS asks for a password it has no terminal to read from. On a fresh
// directory it then makes the database without one; on a directory holding
// only the older files, "-N -d sql:" takes the open for an upgrade and asks
// again for ever. The stand-in must end either way, and its end must mean
// the host's certutil has ended: it reads certutil's output to the end.
TEST(CertutilStandIn, AHostCertutilWaitingForAPasswordIsStopped) {
  constexpr DWORD kLimitSeconds = 3;
  // Far above the stand-in's limit, so a stand-in that hangs fails here
  // instead of holding the test run.
  constexpr DWORD kPatience = 120000;
  test_env::ScratchDir scratch("standin-limit");
  const std::wstring root = scratch.Path().wstring();
  const std::wstring older = root + L"\\older only";
  ASSERT_TRUE(::CreateDirectoryW(older.c_str(), nullptr));
  ASSERT_TRUE(browser_test::CreateDatabase(older, false));
  ASSERT_TRUE(::CreateDirectoryW((root + L"\\fresh").c_str(), nullptr));
  browser_test::CEnvironmentVariable limit(L"SETUP_CERTUTIL_STANDIN_LIMIT",
                                           std::to_wstring(kLimitSeconds));
  struct Case {
    const char* what;
    std::wstring commandLine;
    DWORD exitCode;
    const wchar_t* made;
  } cases[] = {
      {"a new database without a password argument",
       L"certutil.exe -N -d \"sql:" + root + L"\\fresh\"", 0, L"\\fresh\\cert9.db"},
      {"a SQLite open of the older database only",
       L"certutil.exe -N -d \"sql:" + older + L"\" --empty-password", 124, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring outputFile = root + L"\\output " + std::to_wstring(&c - cases) + L".txt";
    DWORD exitCode = 0;
    ASSERT_TRUE(RunStandInBounded(c.commandLine, outputFile, kPatience, &exitCode));
    EXPECT_EQ(c.exitCode, exitCode) << ReadFileBytes(outputFile).substr(0, 2000);
    if (c.made) {
      EXPECT_TRUE(Exists(root + c.made));
    }
  }
}

TEST_F(FirefoxNssTest, TheCertificateIsTrustedInEachDatabaseOfTheProfile) {
  UseRealCertutil();
  AddCertificate(L"VoWssRoot.cer");
  const std::wstring both = MakeProfile("Profiles\\both.default", true, true, true);
  ASSERT_TRUE(ListedTrust(both, false).empty());
  ASSERT_TRUE(ListedTrust(both, true).empty());
  EXPECT_TRUE(Import());
  EXPECT_EQ(kTrustedOnce, ListedTrust(both, false));
  EXPECT_EQ(kTrustedOnce, ListedTrust(both, true));

  const std::wstring older = MakeProfile("Profiles\\older.default", true, false, true);
  EXPECT_TRUE(Import());
  EXPECT_EQ(kTrustedOnce, ListedTrust(older, false));
  EXPECT_FALSE(Exists(older + L"\\cert9.db")) << "no SQLite turn without cert9.db";
}

// A certificate whose name has a space reaches certutil as one argument.
TEST_F(FirefoxNssTest, ACertificateNameWithASpaceIsImported) {
  UseRealCertutil();
  AddCertificate(L"My Root.cer");
  const std::wstring profile = MakeProfile("Profiles\\spaced.default", true, true, true);
  EXPECT_TRUE(Import());
  EXPECT_EQ(kTrustedOnce, ListedTrust(profile, false));
  EXPECT_EQ(kTrustedOnce, ListedTrust(profile, true));
}

// certutil's command line is in the ANSI code page; a profile whose path
// has no form there (Japanese in a Western code page) is passed by its
// short name.
TEST_F(FirefoxNssTest, AProfilePathOutsideTheAnsiCodePageIsReached) {
  UseRealCertutil();
  AddCertificate(L"VoWssRoot.cer");
  const std::wstring profile =
      MakeProfile("Profiles/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.default", true, true, true);
  ASSERT_NE(std::wstring::npos, profile.find(L"\x65E5\x672C\x8A9E"));
  EXPECT_TRUE(Import());
  EXPECT_EQ(kTrustedOnce, ListedTrust(profile, false));
  EXPECT_EQ(kTrustedOnce, ListedTrust(profile, true));
}

TEST_F(FirefoxNssTest, EveryRunReplacesTheCertificate) {
  UseRealCertutil();
  AddCertificate(L"VoWssRoot.cer");
  const std::wstring profile = MakeProfile("Profiles\\again.default", true, true, true);
  EXPECT_TRUE(Import());
  EXPECT_TRUE(Import());
  for (bool sql : {false, true}) {
    SCOPED_TRACE(sql ? "cert9.db" : "cert8.db");
    EXPECT_EQ(kTrustedOnce, ListedTrust(profile, sql));
    EXPECT_EQ(ReadFileBytes(HelperPath(L"root_A.cer")), ListedCertificate(profile, sql));
  }

  AddCertificate(L"VoWssRoot.cer", L"root_B.cer");  // a new package's certificate
  EXPECT_TRUE(Import());
  for (bool sql : {false, true}) {
    SCOPED_TRACE(sql ? "cert9.db" : "cert8.db");
    EXPECT_EQ(kTrustedOnce, ListedTrust(profile, sql));
    EXPECT_EQ(ReadFileBytes(HelperPath(L"root_B.cer")), ListedCertificate(profile, sql));
  }
}

}  // namespace
