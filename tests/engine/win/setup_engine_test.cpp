// The engine as a setup program meets it: this test program is itself a
// setup executable (its package is tests/engine/win/package), and some tests
// start copies of it as a second instance, as an uninstaller or as an
// uninstaller's copy.
#include "engine/win/setup_engine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "actions/win/file_operations.h"
#include "base/codepage.h"
#include "base/file_system.h"
#include "base/win/scoped_handle.h"
#include "engine/command_line.h"
#include "engine/win/package_integrity.h"
#include "engine/win/private_directory.h"
#include "package/package_digest.h"
#include "package/package_format.h"
#include "package/win/package_resource.h"
#include "scratch_dir.h"

namespace {

constexpr wchar_t kScript[] = L"\\PackageFiles\\SetupScript.xml";
constexpr wchar_t kPackedScript[] = L"\\PackageFiles\\PackedCopies.xml";
constexpr wchar_t kChildVariable[] = L"SETUP_ENGINE_CHILD";   // what a started copy does
constexpr wchar_t kReportVariable[] = L"SETUP_ENGINE_REPORT";  // where it reports
constexpr char kInstanceName[] = "{5E7C1A2B-EngineTestInstance}";

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
  return length && length < 1024 ? value : L"";
}

void WriteReport(const std::wstring& text, const wchar_t* suffix = L"") {
  const std::wstring path = Environment(kReportVariable) + suffix;
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return;
  const std::string utf8 = ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), file);
  std::fclose(file);
}

std::wstring ReadReport(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return FromUtf8(text.str());
}

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::string FileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string("<missing>");
}

// The bytes of PackageFiles\bin\payload.txt, as packed.
std::string PackedPayload() { return "payload\n"; }

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Started as the uninstaller's copy, this program only says how it was
// started and ends, before any test runs.
const bool kRanAsUninstallCopy = [] {
  if (!wcsstr(::GetCommandLineW(), L"/UNINSTALL_COPY")) return false;
  STARTUPINFOW startup = {};
  ::GetStartupInfoW(&startup);
  WriteReport(std::wstring(::GetCommandLineW()) + L"\n" + ProgramPath() + L"\n" +
                  ((startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_HIDE
                       ? L"hidden"
                       : L"shown"),
              L".copy");
  ScopedHandle done(::OpenEventW(EVENT_MODIFY_STATE, FALSE, L"SetupEngineTestCopyDone"));
  if (done) ::SetEvent(done.Get());
  ::ExitProcess(0);
  return true;
}();

// Starts `program` (a copy of this test program) running only the test
// `filter`, with `child` telling that test what to do; waits for it.
DWORD RunChild(const std::wstring& program, const std::wstring& filter, const std::wstring& child,
               const std::wstring& report, const std::wstring& extra = L"") {
  ::SetEnvironmentVariableW(kChildVariable, child.c_str());
  ::SetEnvironmentVariableW(kReportVariable, report.c_str());
  std::wstring command = L"\"" + program + L"\" --gtest_filter=" + filter + extra;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  const BOOL ok = ::CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &started);
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  if (!ok) return 0xFFFFFFFF;
  ScopedHandle process(started.hProcess), thread(started.hThread);
  ::WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.Get(), &code);
  return code;
}

class SetupEngineTest : public ::testing::Test {
 protected:
  void TearDown() override { (void)engine_.FinishSetup(); }
  std::wstring Value(const char* key) {
    CDualString value(L"<missing>");
    (void)engine_.Script()->GetString(key, &value);
    return value.Wide();
  }
  CSetupEngine engine_;
};

TEST_F(SetupEngineTest, OpeningReadsTheProductValues) {
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  const CSetupContext& context = *engine_.Context();
  EXPECT_STREQ(L"{5E7C1A2B-0000-4E00-9000-ENGINETESTS}", context.productCode.Wide());
  EXPECT_STREQ(L"Engine Test Product", context.productName.Wide());
  EXPECT_STREQ(L"Setup Team", context.publisher.Wide());
  EXPECT_EQ(6u, context.version.major);
  EXPECT_EQ(2u, context.version.minor);
  EXPECT_EQ(10u, context.version.build);
  EXPECT_EQ(0u, context.version.revision);
  EXPECT_NE(nullptr, wcsstr(context.installDir.Wide(), L"\\Engine Test"));

  const std::wstring root = context.extractionRoot.Wide();
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  EXPECT_EQ(0u, root.find(std::wstring(temp) + L"BrannicV2Package_")) << root;
  EXPECT_EQ(root.size(), wcslen(temp) + 17 + 8 + 1) << root;
  EXPECT_EQ(L'\\', root.back());
  // Nothing is written, the directory not even made: the script is read
  // from the package, and the rest comes out when it is read as a file.
  EXPECT_FALSE(Exists(root));
  EXPECT_EQ(1, engine_.ExtractPackedPath(L"\\PackageFiles\\BIN"));
  EXPECT_EQ(PackedPayload(), FileBytes(root + L"PackageFiles\\bin\\payload.txt"));
  EXPECT_EQ(1, engine_.ExtractPackedPath(L"PackageFiles\\not-packed.txt"));
  EXPECT_EQ(root, Value("Root"));  // "$(srcroot)"
}

// Copies from the extraction directory are written straight from the
// package: nothing of the payload lands in the extraction directory.
TEST_F(SetupEngineTest, CopiesFromTheExtractionDirectoryComeStraightFromThePackage) {
  engine_.SetRunState(ModeInstall, true, false, false, true);
  ASSERT_EQ(1, engine_.OpenPackage(170, kPackedScript));
  const std::wstring root = engine_.Context()->extractionRoot.Wide();
  const std::wstring installDir = engine_.Context()->installDir.Wide();
  ASSERT_EQ(kOk, DeleteDirectoryTree(installDir.c_str()));

  EXPECT_EQ(1, engine_.RunActions(nullptr, nullptr));
  EXPECT_EQ(PackedPayload(), FileBytes(installDir + L"\\bin\\payload.txt"));
  EXPECT_EQ(PackedPayload(), FileBytes(installDir + L"\\one.txt"));
  EXPECT_FALSE(Exists(root + L"PackageFiles\\bin"));
  EXPECT_EQ(kOk, DeleteDirectoryTree(installDir.c_str()));
}

// An action that names a packed file some other way (a program started on
// it, a copy of a file the package does not hold) has every file written
// first, so that each reader finds what a full extraction would give it.
TEST_F(SetupEngineTest, WhatReadsAPackedFileAsAFileFindsItWritten) {
  engine_.SetRunState(ModeUninstall, true, false, false, true);
  ASSERT_EQ(1, engine_.OpenPackage(170, kPackedScript));
  const std::wstring root = engine_.Context()->extractionRoot.Wide();
  const std::wstring installDir = engine_.Context()->installDir.Wide();
  ASSERT_EQ(kOk, DeleteDirectoryTree(installDir.c_str()));
  ASSERT_EQ(kOk, CreateDirectoryChain((installDir + L"\\").c_str()));

  EXPECT_EQ(1, engine_.RunActions(nullptr, nullptr));
  EXPECT_EQ(PackedPayload(), FileBytes(root + L"PackageFiles\\bin\\payload.txt"));
  EXPECT_EQ(PackedPayload(), FileBytes(installDir + L"\\seen.txt"));
  EXPECT_FALSE(Exists(installDir + L"\\missing.txt"));
  EXPECT_EQ(PackedPayload(), FileBytes(installDir + L"\\again.txt"));
  EXPECT_EQ(kOk, DeleteDirectoryTree(installDir.c_str()));
}

TEST_F(SetupEngineTest, LocalizedStringsLeaveMissingKeysAlone) {
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  CDualString text(L"as it was");
  EXPECT_EQ(0, engine_.GetLocalizedString(CDualString(L"IDS_NOT_THERE"), &text));
  EXPECT_STREQ(L"as it was", text.Wide());
  EXPECT_EQ(1, engine_.GetLocalizedString(CDualString(L"ProductName"), &text));
  EXPECT_STREQ(L"Engine Test Product", text.Wide());
}

// Wine runs every process with a full administrator token.
TEST(UserAdmin, TheBenchRunsAsAdministrator) { EXPECT_EQ(1, IsUserAdmin()); }

TEST_F(SetupEngineTest, AnIncompleteScriptFailsTheOpening) {
  EXPECT_EQ(0, engine_.OpenPackage(170, L"\\PackageFiles\\ThreePartVersion.xml"));
  EXPECT_STREQ(L"{ENGINETESTS-THREE}", engine_.Context()->productCode.Wide());

  CSetupEngine second;
  EXPECT_EQ(0, second.OpenPackage(170, L"\\PackageFiles\\NoInstallDir.xml"));
  const CSetupContext& context = *second.Context();
  EXPECT_STREQ(L"{ENGINETESTS-NODIR}", context.productCode.Wide());
  EXPECT_STREQ(L"No Directory", context.productName.Wide());
  EXPECT_STREQ(L"Setup Team", context.publisher.Wide());
  EXPECT_EQ(4u, context.version.revision);
  EXPECT_TRUE(context.installDir.IsEmpty());
  (void)second.FinishSetup();

  EXPECT_EQ(0, engine_.OpenPackage(170, L""));
  EXPECT_EQ(0, engine_.OpenPackage(172, kScript));  // no such resource
  EXPECT_FALSE(engine_.PackageDamaged());
}

TEST_F(SetupEngineTest, ASecondOpeningReusesTheRootUnlessItIsGone) {
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  const std::wstring first = engine_.Context()->extractionRoot.Wide();
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  EXPECT_EQ(first, engine_.Context()->extractionRoot.Wide());  // chosen, not made yet
  ASSERT_EQ(1, engine_.ExtractPackedPath(L"PackageFiles\\bin"));
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  EXPECT_EQ(first, engine_.Context()->extractionRoot.Wide());  // made, and still there

  ASSERT_EQ(kOk, DeleteDirectoryTree(first.c_str()));
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  const std::wstring renewed = engine_.Context()->extractionRoot.Wide();
  EXPECT_NE(first, renewed);
  EXPECT_FALSE(Exists(renewed));
}

// The extraction directory is made when the first file is written there;
// a directory that appeared under its chosen name in between is someone
// else's: nothing is written into it, and the end of the run leaves it.
TEST_F(SetupEngineTest, ADirectoryThatTookTheChosenNameIsNeverTakenOver) {
  ASSERT_EQ(1, engine_.OpenPackage(170, kScript));
  const std::wstring root = engine_.Context()->extractionRoot.Wide();
  ASSERT_FALSE(Exists(root));
  ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
  const std::wstring theirs = root + L"theirs.txt";
  std::ofstream(theirs.c_str()) << "theirs";

  EXPECT_EQ(0, engine_.ExtractPackedPath(L"PackageFiles\\bin"));
  EXPECT_FALSE(Exists(root + L"PackageFiles"));
  EXPECT_EQ(1, engine_.FinishSetup());
  EXPECT_EQ("theirs", FileBytes(theirs));
  EXPECT_EQ(kOk, DeleteDirectoryTree(root.c_str()));
}

// A namer that offers directories that exist already before a new one.
int gNamerCalls = 0;
std::wstring gTaken;
std::wstring TakenThenFresh(const std::wstring& temp, uint32_t number) {
  return ++gNamerCalls <= 3 ? gTaken : ExtractionDirectoryName(temp, number);
}

TEST(PrivateDirectory, AnExistingDirectoryIsNeverTaken) {
  test_env::ScratchDir scratch("engine_taken");
  gTaken = scratch.Path().wstring() + L"\\";
  gNamerCalls = 0;
  std::wstring path;
  ASSERT_EQ(kOk, CreatePrivateDirectory(TakenThenFresh, false, &path));
  EXPECT_EQ(4, gNamerCalls);
  EXPECT_NE(gTaken, path);
  EXPECT_TRUE(::RemoveDirectoryW(path.c_str()));
}

TEST(PrivateDirectory, NumbersAreNotPredictable) {
  uint32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(kOk, RandomNumber(&a));
  ASSERT_EQ(kOk, RandomNumber(&b));
  ASSERT_EQ(kOk, RandomNumber(&c));
  EXPECT_FALSE(a == b && b == c);
}

// Wine does not store directory DACLs, so what is checked here is the
// descriptor an elevated setup gives its directories.
TEST(PrivateDirectory, TheElevatedDescriptorAdmitsOnlySystemAndAdministrators) {
  PSECURITY_DESCRIPTOR made = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(kPrivateDirectorySddl,
                                                                     SDDL_REVISION_1, &made, nullptr));
  ScopedLocalBlock descriptor(made);
  wchar_t* text = nullptr;
  ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(
      made, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
  ScopedLocalBlock owned(text);
  EXPECT_STREQ(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", text);
}

TEST_F(SetupEngineTest, AScriptUnderATemporaryDirectoryOutsideTheAnsiCodePage) {
  test_env::ScratchDir scratch("engine_tmp");
  // Japanese: no form in code page 1252 (the prefixes') nor in 936.
  const std::wstring temp = scratch.Path().wstring() + L"\\\x65E5\x672C\x8A9E\\";
  ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
  const std::wstring previous = Environment(L"TMP");
  ::SetEnvironmentVariableW(L"TMP", temp.c_str());
  CSetupEngine engine;
  const int opened = engine.OpenPackage(170, kScript);
  ::SetEnvironmentVariableW(L"TMP", previous.c_str());
  ASSERT_EQ(1, opened);
  const std::wstring root = engine.Context()->extractionRoot.Wide();
  EXPECT_EQ(0u, root.find(temp)) << "extracted into " << ToUtf8(root);
  // "$(srcroot)" names the same directory in a form the ANSI code page has.
  CDualString srcroot;
  ASSERT_EQ(kOk, engine.Script()->GetString("Root", &srcroot));
  wchar_t longForm[MAX_PATH] = {};
  ASSERT_NE(0u, ::GetLongPathNameW(srcroot.Wide(), longForm, MAX_PATH)) << ToUtf8(srcroot.Wide());
  std::wstring named(longForm);
  if (named.back() != L'\\') named += L'\\';
  EXPECT_EQ(0, _wcsicmp(root.c_str(), named.c_str())) << ToUtf8(named);
  EXPECT_EQ(std::wstring::npos, std::wstring(srcroot.Wide()).find(L'\x65E5'));
  (void)engine.FinishSetup();
  EXPECT_FALSE(Exists(root));
}

TEST(SingleInstance, ASecondInstanceIsRefusedWhileTheFirstRuns) {
  if (Environment(kChildVariable) == L"hold") {
    // The first instance: holds the guard until told to end.
    CSetupEngine engine;
    ASSERT_EQ(1, engine.CheckSingleInstance(kInstanceName));
    ScopedHandle holding(::OpenEventW(EVENT_MODIFY_STATE, FALSE, L"SetupEngineTestHolding"));
    ScopedHandle release(::OpenEventW(SYNCHRONIZE, FALSE, L"SetupEngineTestRelease"));
    ASSERT_TRUE(holding && release);
    ::SetEvent(holding.Get());
    ::WaitForSingleObject(release.Get(), INFINITE);
    return;
  }
  if (!Environment(kChildVariable).empty()) GTEST_SKIP();
  ScopedHandle holding(::CreateEventW(nullptr, TRUE, FALSE, L"SetupEngineTestHolding"));
  ScopedHandle release(::CreateEventW(nullptr, TRUE, FALSE, L"SetupEngineTestRelease"));
  ::SetEnvironmentVariableW(kChildVariable, L"hold");
  std::wstring command = L"\"" + ProgramPath() +
                         L"\" --gtest_filter=SingleInstance.ASecondInstanceIsRefusedWhileTheFirstRuns";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  ASSERT_TRUE(::CreateProcessW(ProgramPath().c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &started));
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  ScopedHandle process(started.hProcess), thread(started.hThread);
  HANDLE waits[] = {holding.Get(), process.Get()};
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForMultipleObjects(2, waits, FALSE, INFINITE));

  {
    CSetupEngine second;
    EXPECT_EQ(0, second.CheckSingleInstance(kInstanceName));
    CSetupEngine other;
    EXPECT_EQ(1, other.CheckSingleInstance("{another product}"));
  }
  ::SetEvent(release.Get());
  ::WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.Get(), &code);
  EXPECT_EQ(0u, code);
  CSetupEngine afterwards;
  EXPECT_EQ(1, afterwards.CheckSingleInstance(kInstanceName));
}

// Watches the self-deletion's system calls instead of making them.
class CWatchedSelfDelete : public CSelfDeleteSystem {
 public:
  std::vector<std::wstring> calls;
  void DeleteAtRestart(const wchar_t* path) override {
    calls.push_back(std::wstring(L"delete at restart ") + path);
  }
  bool StartSuspended(const wchar_t* interpreter, wchar_t* commandLine, HANDLE input,
                      PROCESS_INFORMATION* started) override {
    calls.push_back(std::wstring(L"start suspended ") + interpreter + L" | " + commandLine +
                    (input ? L" | input" : L""));
    started->hProcess = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // stand-ins to close
    started->hThread = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    started->dwProcessId = 4242;
    process_ = started->hProcess;
    thread_ = started->hThread;
    return true;
  }
  void SetPriority(HANDLE process, DWORD priorityClass) override {
    const wchar_t* whose = process == ::GetCurrentProcess() ? L"own"
                           : process == process_           ? L"interpreter"
                                                           : L"other";
    calls.push_back(std::wstring(L"priority ") + whose + L" " +
                    (priorityClass == HIGH_PRIORITY_CLASS   ? L"high"
                     : priorityClass == IDLE_PRIORITY_CLASS ? L"idle"
                                                            : L"other"));
  }
  void SetAttributesNormal(const wchar_t* file) override {
    calls.push_back(std::wstring(L"attributes normal ") + file);
  }
  void Resume(HANDLE thread) override {
    calls.push_back(thread == thread_ ? L"resume interpreter" : L"resume other");
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
};

class CWatchedEngine : public CSetupEngine {
 public:
  CWatchedSelfDelete watched;

 protected:
  CSelfDeleteSystem* SelfDeleteSystem() override { return &watched; }
};

std::wstring ShortPath(const std::wstring& path) {
  wchar_t shortPath[MAX_PATH] = {};
  ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
  return shortPath;
}

TEST(FinishSetup, TheSelfDeletionComesInItsOrder) {
  const struct {
    const char* what;
    SetupMode mode;
    bool uninstallCopy;
    bool selfDeletePermitted;
    bool deletes;
  } cases[] = {
      {"install", ModeInstall, false, true, false},
      {"repair", ModeRepair, false, true, false},
      {"launcher", ModeUninstallLauncher, false, false, false},
      {"\"/UNINSTALL\" run where it is installed", ModeUninstall, false, true, true},
      {"the uninstaller's copy", ModeUninstall, true, true, true},
  };
  wchar_t interpreter[MAX_PATH] = {};
  ::GetEnvironmentVariableW(L"COMSPEC", interpreter, MAX_PATH);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CWatchedEngine engine;
    engine.SetRunState(c.mode, false, c.uninstallCopy, c.selfDeletePermitted);
    // The dialog finishes the run; the engine's end finishes it again.
    EXPECT_EQ(1, engine.FinishSetup());
    EXPECT_EQ(1, engine.FinishSetup());
    if (!c.deletes) {
      EXPECT_TRUE(engine.watched.calls.empty());
      continue;
    }
    // This program does not run from a directory the launcher made: only
    // its file is deleted.
    const std::vector<std::wstring> expected = {
        L"delete at restart " + ProgramPath(),
        std::wstring(L"start suspended ") + interpreter + L" | " + interpreter +
            L" /c set /p w= & del \"" + ShortPath(ProgramPath()) + L"\" | input",
        L"priority own high",
        L"attributes normal " + ProgramPath(),
        L"priority interpreter idle",
        L"resume interpreter",
    };
    EXPECT_EQ(expected, engine.watched.calls);
    EXPECT_EQ(4242u, engine.SelfDeleteProcessId());
  }
}

TEST(FinishSetup, AnInstallationKeepsTheProgram) {
  CSetupEngine engine;
  engine.SetRunState(ModeInstall, false, false, true);
  EXPECT_EQ(1, engine.DeleteSelf());
  EXPECT_EQ(0u, engine.SelfDeleteProcessId());
  EXPECT_EQ(1, engine.FinishSetup());
  EXPECT_TRUE(Exists(ProgramPath()));
}

// The uninstaller's copy, under a directory name with spaces: after it ends,
// its file, its directory and its extraction directory are gone.
TEST(FinishSetup, TheUninstallCopyDeletesItselfAndItsDirectory) {
  if (Environment(kChildVariable) == L"finish") {
    CSetupEngine engine;
    engine.SetRunState(ModeUninstall, true, true, true);
    ASSERT_EQ(1, engine.OpenPackage(170, kScript));
    const std::wstring root = engine.Context()->extractionRoot.Wide();
    ASSERT_EQ(1, engine.FinishSetup());
    WriteReport(std::to_wstring(engine.SelfDeleteProcessId()) + L"\n" + root);
    // End at once, as setup does after finishing: the command deletes the
    // file once the process is gone.
    ::ExitProcess(0);
  }
  if (!Environment(kChildVariable).empty()) GTEST_SKIP();
  test_env::ScratchDir scratch("engine_finish");
  const std::wstring directory = scratch.Path().wstring() + L"\\Program Data With Spaces\\BrannicV2Package_0BADF00D";
  ASSERT_EQ(kOk, CreateDirectoryChain(directory.c_str()));
  const std::wstring copy = directory + L"\\Uninstallation_0BADF00D.exe";
  ASSERT_TRUE(::CopyFileW(ProgramPath().c_str(), copy.c_str(), FALSE));
  const std::wstring report = scratch.Path().wstring() + L"\\report.txt";
  ASSERT_EQ(0u, RunChild(copy, L"FinishSetup.TheUninstallCopyDeletesItselfAndItsDirectory",
                         L"finish", report));

  std::wistringstream lines(ReadReport(report));
  DWORD interpreterId = 0;
  std::wstring root;
  lines >> interpreterId;
  lines.ignore();
  std::getline(lines, root);
  ASSERT_NE(0u, interpreterId);
  EXPECT_FALSE(Exists(root)) << ToUtf8(root);
  ScopedHandle interpreter(::OpenProcess(SYNCHRONIZE, FALSE, interpreterId));
  if (interpreter) ::WaitForSingleObject(interpreter.Get(), INFINITE);
  EXPECT_FALSE(Exists(copy));
  EXPECT_FALSE(Exists(directory));
}

// Started as "...Uninstall.exe /S", the program copies itself into a fresh
// directory, starts the copy hidden as "/UNINSTALL_COPY /S" and does nothing
// else.
TEST(Relaunch, TheUninstallerHandsItsWorkToAHiddenCopy) {
  if (Environment(kChildVariable) == L"launcher") {
    CSetupEngine engine;
    int32_t relaunched = 0;
    const int handled = engine.HandleCmdLine(&relaunched);
    WriteReport(std::to_wstring(handled) + L" " + std::to_wstring(relaunched) + L" " +
                std::to_wstring(engine.RunMode()) + L" " +
                std::to_wstring(engine.Context()->extractionRoot.IsEmpty()));
    return;
  }
  if (!Environment(kChildVariable).empty()) GTEST_SKIP();
  test_env::ScratchDir scratch("engine_launcher");
  const std::wstring launcher = scratch.Path().wstring() + L"\\MyUninstall.exe";
  ASSERT_TRUE(::CopyFileW(ProgramPath().c_str(), launcher.c_str(), FALSE));
  const std::wstring report = scratch.Path().wstring() + L"\\report.txt";
  ScopedHandle copyDone(::CreateEventW(nullptr, TRUE, FALSE, L"SetupEngineTestCopyDone"));
  ASSERT_EQ(0u, RunChild(launcher, L"Relaunch.TheUninstallerHandsItsWorkToAHiddenCopy",
                         L"launcher", report, L" /S"));
  EXPECT_EQ(L"1 1 3 1", ReadReport(report));  // relaunched as the launcher, no package opened

  // A minute is far more than a start takes; the wait only keeps a lost
  // copy from hanging the run.
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(copyDone.Get(), 60000));
  std::wistringstream lines(ReadReport(report + L".copy"));
  std::wstring commandLine, copyPath, window;
  std::getline(lines, commandLine);
  std::getline(lines, copyPath);
  std::getline(lines, window);
  EXPECT_NE(std::wstring::npos, commandLine.find(L"/UNINSTALL_COPY /S")) << ToUtf8(commandLine);
  EXPECT_EQ(L"hidden", window);
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring directory = copyPath.substr(0, copyPath.rfind(L'\\') + 1);
  EXPECT_EQ(std::wstring(temp).size() + 17 + 8 + 1, directory.size()) << ToUtf8(copyPath);
  EXPECT_EQ(0u, directory.find(std::wstring(temp) + L"BrannicV2Package_")) << ToUtf8(copyPath);
  EXPECT_EQ(0u, copyPath.find(directory + L"Uninstallation_")) << ToUtf8(copyPath);
  EXPECT_EQ(directory.size() + 15 + 8 + 4, copyPath.size()) << ToUtf8(copyPath);
  if (!directory.empty()) (void)DeleteDirectoryTree(directory.c_str());
}

}  // namespace

namespace {

// Where a resource of this program lies in its file: the image is mapped
// from the file section by section.
bool ResourceFileOffset(uint16_t id, uint32_t* offset, uint32_t* length) {
  const uint8_t* bytes = nullptr;
  if (!LoadPackageResource(id, &bytes, length)) return false;
  const auto* base = reinterpret_cast<const uint8_t*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  const uint32_t rva = static_cast<uint32_t>(bytes - base);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (rva >= section->VirtualAddress && rva + *length <= section->VirtualAddress +
                                                              section->SizeOfRawData) {
      *offset = rva - section->VirtualAddress + section->PointerToRawData;
      return true;
    }
  }
  return false;
}

std::vector<char> ReadWhole(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteWhole(const std::wstring& path, const std::vector<char>& bytes) {
  std::ofstream file(path.c_str(), std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Entries of a directory, "." and ".." aside.
int CountEntries(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  ScopedFindHandle search(::FindFirstFileW((dir + L"\\*").c_str(), &found));
  int entries = 0;
  if (!search) return entries;
  do {
    if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) ++entries;
  } while (::FindNextFileW(search.Get(), &found));
  return entries;
}

bool DropDigest(const std::wstring& program) {
  HANDLE update = ::BeginUpdateResourceW(program.c_str(), FALSE);
  if (!update) return false;
  const bool dropped =
      ::UpdateResourceW(update, MAKEINTRESOURCEW(kPackageResourceType),
                        MAKEINTRESOURCEW(kPackageDigestResourceId),
                        MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), nullptr, 0) != FALSE;
  return ::EndUpdateResourceW(update, dropped ? FALSE : TRUE) && dropped;
}

}  // namespace

TEST(PackageIntegrity, TheDigestDecides) {
  const uint8_t package[] = {'p', 'a', 'c', 'k'};
  uint8_t digest[kSha256Bytes];
  CSha256 sha;
  sha.Update(package, sizeof package);
  sha.Finish(digest);
  uint8_t wrong[kSha256Bytes];
  std::memcpy(wrong, digest, sizeof wrong);
  wrong[31] ^= 0x80;
  const struct {
    const char* what;
    const uint8_t* digest;
    uint32_t length;
    PackageIntegrity expected;
  } cases[] = {
      {"matching", digest, kSha256Bytes, PackageIntegrity::kIntact},
      {"none", nullptr, 0, PackageIntegrity::kNoDigest},
      {"one bit off", wrong, kSha256Bytes, PackageIntegrity::kDamaged},
      {"cut short", digest, kSha256Bytes - 1, PackageIntegrity::kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, CheckPackageIntegrity(package, sizeof package, c.digest, c.length));
  }
}

// Copies of this program, each with one byte changed or its digest gone,
// open their package in a temporary directory of their own, write out what
// a run would write first, and say what they found and how many entries
// that directory then holds: a damaged one refuses and writes nothing.
TEST(PackageIntegrity, ADamagedSetupIsRefusedBeforeAnythingIsWritten) {
  if (Environment(kChildVariable) == L"open") {
    CSetupEngine engine;
    const int opened = engine.OpenPackage(170, kScript);
    // What a run writes there first (a refused package has none to give).
    (void)engine.ExtractPackedPath(L"PackageFiles\\bin");
    WriteReport(std::to_wstring(opened) + (engine.PackageDamaged() ? L" damaged " : L" whole ") +
                std::to_wstring(CountEntries(Environment(L"TMP"))));
    (void)engine.FinishSetup();
    return;
  }
  if (!Environment(kChildVariable).empty()) GTEST_SKIP();
  uint32_t packageAt = 0, packageLength = 0, digestAt = 0, digestLength = 0;
  ASSERT_TRUE(ResourceFileOffset(170, &packageAt, &packageLength));
  ASSERT_TRUE(ResourceFileOffset(kPackageDigestResourceId, &digestAt, &digestLength));
  ASSERT_EQ(kSha256Bytes, digestLength);
  const std::vector<char> original = ReadWhole(ProgramPath());
  ASSERT_LT(packageAt + packageLength, original.size());

  test_env::ScratchDir scratch("engine_damaged");
  const struct {
    const char* what;
    uint32_t flip;  // file offset of the byte changed; 0: none
    bool dropDigest;
    const wchar_t* expected;
  } cases[] = {
      {"as built", 0, false, L"1 whole 1"},
      {"first byte of the package", packageAt, false, L"0 damaged 0"},
      {"a byte in the middle", packageAt + packageLength / 2, false, L"0 damaged 0"},
      {"last byte of the package", packageAt + packageLength - 1, false, L"0 damaged 0"},
      {"a byte of the digest", digestAt + 7, false, L"0 damaged 0"},
      {"no digest", 0, true, L"1 whole 1"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring dir = scratch.Path().wstring() + L"\\" + std::to_wstring(index++);
    const std::wstring temp = dir + L"\\temp";
    ASSERT_TRUE(::CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    std::vector<char> copy = original;
    if (c.flip) copy[c.flip] = static_cast<char>(copy[c.flip] ^ 0x01);
    const std::wstring program = dir + L"\\setup.exe";
    ASSERT_TRUE(WriteWhole(program, copy));
    if (c.dropDigest) {
      ASSERT_TRUE(DropDigest(program));
    }

    const std::wstring savedTemp = Environment(L"TMP");
    ::SetEnvironmentVariableW(L"TMP", temp.c_str());
    const DWORD code = RunChild(program,
                                L"PackageIntegrity.ADamagedSetupIsRefusedBeforeAnythingIsWritten",
                                L"open", dir + L"\\report");
    ::SetEnvironmentVariableW(L"TMP", savedTemp.empty() ? nullptr : savedTemp.c_str());
    EXPECT_EQ(0u, code);
    EXPECT_EQ(c.expected, ReadReport(dir + L"\\report"));
  }
}
