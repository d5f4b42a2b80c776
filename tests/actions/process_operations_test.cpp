/*
 * Tests the Windows process operations against copies of the action_probe helper program, placed
 * in a per-test temporary directory under one shared program name. Each test starts probes through
 * Probe, calls the operation, then checks which probes ended and with what exit code. Probes that
 * must survive are checked with HasEnded(0), which looks only at their state at that moment.
 * CReusedIdOpener is injected into KillProcessByName to act out a process id passing to another
 * process between opens. The RunProgram tests drive the probe's record and block modes and read
 * back what it wrote.
 */
#include "actions/win/process_operations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "action_test_support.h"
#include "test_env.h"

namespace {

using namespace action_test;

// Upper-cases each character on its own, so tests can pass a name or path in a different letter
// case than the file on disk.
std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towupper(c));
  return text;
}

class ProcessOperations : public ::testing::Test {
 protected:
  // A copy of the probe at dir\name.
  std::wstring ProbeCopy(const std::wstring& dir, const std::wstring& name) {
    ::CreateDirectoryW(dir.c_str(), nullptr);
    // CreateDirectoryW makes one level only and its result is ignored, so repeated calls for the
    // same dir still work.
    const std::wstring path = dir + L"\\" + name;
    EXPECT_TRUE(CopyTo(HelperPath(L"action_probe.exe"), path));
    return path;
  }

  TempDir temp_;
  const std::wstring name_ = UniqueName(L"KillTarget") + L".exe";
};

// The bystander's name ends with the target name but is not equal to it, so ending it would mean
// names are matched by suffix rather than whole.
TEST_F(ProcessOperations, BareNameEndsTheProgramInEveryDirectoryAndLetterCase) {
  Probe first, second, bystander;
  ASSERT_TRUE(first.StartWaiting(ProbeCopy(temp_ / L"a", name_)));
  ASSERT_TRUE(second.StartWaiting(ProbeCopy(temp_ / L"b", Upper(name_))));
  ASSERT_TRUE(bystander.StartWaiting(ProbeCopy(temp_ / L"c", L"other_" + name_)));

  EXPECT_EQ(kOk, KillProcessByName(Upper(name_).c_str()));
  EXPECT_TRUE(first.HasEnded(kPatience));
  EXPECT_TRUE(second.HasEnded(kPatience));
  EXPECT_EQ(0u, first.ExitCode());
  EXPECT_FALSE(bystander.HasEnded(0));
}

// The second copy shares the bare name; only the path (upper-cased here) tells the two copies
// apart.
TEST_F(ProcessOperations, FullPathSparesTheSameNameElsewhere) {
  Probe named, elsewhere;
  const std::wstring path = ProbeCopy(temp_ / L"a", name_);
  ASSERT_TRUE(named.StartWaiting(path));
  ASSERT_TRUE(elsewhere.StartWaiting(ProbeCopy(temp_ / L"b", name_)));

  EXPECT_EQ(kOk, KillProcessByName(Upper(path).c_str()));
  EXPECT_TRUE(named.HasEnded(kPatience));
  EXPECT_FALSE(elsewhere.HasEnded(0));
}

// A 32-bit setup cannot read a 64-bit process's module list; it must still
// end a 64-bit program by name or by path.
TEST_F(ProcessOperations, Ends64BitProgramsByNameAndPath) {
  if (!test_env::InWin64Prefix()) GTEST_SKIP() << "64-bit programs need 64-bit Windows";
  Probe byName, byPath;
  ::CreateDirectoryW((temp_ / L"a").c_str(), nullptr);
  ::CreateDirectoryW((temp_ / L"b").c_str(), nullptr);
  const std::wstring first = temp_ / (L"a\\" + name_);
  const std::wstring second = temp_ / (L"b\\64_" + name_);
  ASSERT_TRUE(CopyTo(HelperPath(L"action_probe64.exe"), first));
  ASSERT_TRUE(CopyTo(HelperPath(L"action_probe64.exe"), second));
  ASSERT_TRUE(byName.StartWaiting(first));
  ASSERT_TRUE(byPath.StartWaiting(second));

  EXPECT_EQ(kOk, KillProcessByName(Upper(name_).c_str()));
  EXPECT_TRUE(byName.HasEnded(kPatience));
  EXPECT_FALSE(byPath.HasEnded(0));
  EXPECT_EQ(kOk, KillProcessByName(second.c_str()));
  EXPECT_TRUE(byPath.HasEnded(kPatience));
}

// The system as it looks when a matched process ends and its id passes to a
// newcomer: the first open of the id reaches the process that had it, every
// later one the newcomer. No other process can be reached.
class CReusedIdOpener : public CProcessOpener {
 public:
  CReusedIdOpener(DWORD id, DWORD newcomer) : id_(id), newcomer_(newcomer) {}
  HANDLE Open(DWORD access, DWORD id) override {
    if (id != id_) return nullptr;
    // Post-increment makes only the first open reach the matched process. The test fails if the
    // kill opens the id again and terminates whatever that second open returns.
    return ::OpenProcess(access, FALSE, opens_++ == 0 ? id_ : newcomer_);
  }

 private:
  DWORD id_;
  DWORD newcomer_;
  int opens_ = 0;
};

TEST_F(ProcessOperations, TheProcessMatchedIsTheProcessEnded) {
  Probe matched, newcomer;
  ASSERT_TRUE(matched.StartWaiting(ProbeCopy(temp_ / L"a", name_)));
  ASSERT_TRUE(newcomer.StartWaiting(ProbeCopy(temp_ / L"b", L"newcomer_" + name_)));
  CReusedIdOpener opener(matched.Id(), newcomer.Id());

  // The newcomer's name carries a prefix, so it never matches name_ itself.
  EXPECT_EQ(kOk, KillProcessByName(name_.c_str(), &opener));
  EXPECT_TRUE(matched.HasEnded(kPatience));
  EXPECT_FALSE(newcomer.HasEnded(0)) << "a process that never matched was ended";
}

TEST_F(ProcessOperations, DllPathEndsNothingAndSucceeds) {
  Probe probe;
  ASSERT_TRUE(probe.StartWaiting(ProbeCopy(temp_ / L"a", name_)));
  // Every process, this one included, has kernel32.dll loaded: only program
  // files are compared, so nothing may end.
  wchar_t kernel[MAX_PATH] = {};
  ASSERT_TRUE(::GetModuleFileNameW(::GetModuleHandleW(L"kernel32.dll"), kernel, MAX_PATH));
  EXPECT_EQ(kOk, KillProcessByName(kernel));
  EXPECT_FALSE(probe.HasEnded(0));
}

TEST_F(ProcessOperations, EmptyNameIsInvalid) {
  EXPECT_EQ(kErrInvalidArg, KillProcessByName(L""));
  EXPECT_EQ(kErrInvalidArg, KillProcessByName(nullptr));
}

// Both probes run the same file, so only the id can single out the target. HasEnded(0) right after
// the call expects KillProcessById to return only once the process is gone.
TEST_F(ProcessOperations, ByIdEndsThatProcessOnly) {
  const std::wstring path = ProbeCopy(temp_ / L"a", name_);
  Probe target, other;
  ASSERT_TRUE(target.StartWaiting(path));
  ASSERT_TRUE(other.StartWaiting(path));
  EXPECT_TRUE(KillProcessById(target.Id()));
  EXPECT_TRUE(target.HasEnded(0));
  EXPECT_EQ(0u, target.ExitCode());
  EXPECT_FALSE(other.HasEnded(0));
}

TEST_F(ProcessOperations, ByIdOfNoProcessAnswersFalse) {
  // An id that no running process is expected to hold.
  EXPECT_FALSE(KillProcessById(0xFFFFFFF0u));
}

// The probe's hidden window notes WM_CLOSE but stays open, so the process
// must be terminated after the message: exit code 0 is the termination's.
TEST_F(ProcessOperations, HiddenWindowGetsCloseBeforeTermination) {
  for (const bool byName : {true, false}) {
    SCOPED_TRACE(byName ? "by name" : "by id");
    const std::wstring record = temp_ / UniqueName(L"close_record");
    NamedEvent ready;
    Probe probe;
    // The record path is quoted so the probe receives it as a single argument even if the
    // temporary path has spaces.
    ASSERT_TRUE(probe.Start(ProbeCopy(temp_ / L"w", name_), L"window " + ready.Name() + L" \"" +
                                                                 record + L"\"",
                            &ready));
    HWND window = FindProcessWindow(probe.Id());
    ASSERT_NE(nullptr, window);
    // The probe creates its window without WS_VISIBLE and never shows it.
    EXPECT_FALSE(::IsWindowVisible(window));

    if (byName) {
      EXPECT_EQ(kOk, KillProcessByName(name_.c_str()));
    } else {
      EXPECT_TRUE(KillProcessById(probe.Id()));
    }
    // Asserted, so the record is not read while the probe could still be writing it.
    ASSERT_TRUE(probe.HasEnded(kPatience));
    EXPECT_EQ(0u, probe.ExitCode());
    EXPECT_EQ(L"WM_CLOSE", ReadWideText(record));
  }
}

// In wait mode the probe creates no window at all.
TEST_F(ProcessOperations, FindProcessWindowOfAWindowlessProcessIsNull) {
  Probe probe;
  ASSERT_TRUE(probe.StartWaiting(ProbeCopy(temp_ / L"a", name_)));
  EXPECT_EQ(nullptr, FindProcessWindow(probe.Id()));
}

TEST_F(ProcessOperations, ProcessListGrowsUntilEveryProcessFits) {
  Probe probe;
  ASSERT_TRUE(probe.StartWaiting(ProbeCopy(temp_ / L"a", name_)));
  std::vector<DWORD> ids;
  // Starting with room for a single id forces the list to be enlarged; the result must still
  // include both this test and the probe.
  ASSERT_EQ(kOk, ListProcessIds(&ids, 1));
  EXPECT_GT(ids.size(), 1u);
  for (DWORD wanted : {::GetCurrentProcessId(), static_cast<DWORD>(probe.Id())}) {
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), wanted)) << wanted;
  }
}

TEST_F(ProcessOperations, EnablePrivilege) {
  // Expects the account running the tests to be able to enable SeDebugPrivilege, and an unknown
  // privilege name to fail.
  EXPECT_TRUE(EnablePrivilege(SE_DEBUG_NAME, true));
  EXPECT_FALSE(EnablePrivilege(L"SeNoSuchPrivilege", true));
}

TEST_F(ProcessOperations, RunProgramHiddenAndWaiting) {
  struct {
    bool hidden;
    const wchar_t* expected;
  } const cases[] = {{true, L"hidden|one|two"}, {false, L"shown|one|two"}};
  for (const auto& c : cases) {
    const std::wstring record = temp_ / UniqueName(L"run_record");
    EXPECT_EQ(kOk, RunProgram(HelperPath(L"action_probe.exe").c_str(),
                              (L"record \"" + record + L"\" one two").c_str(), c.hidden,
                              kWaitWithoutLimit));
    // Waited for: the record is complete when RunProgram returns.
    EXPECT_EQ(c.expected, ReadWideText(record));
  }
}

TEST_F(ProcessOperations, RunProgramWithoutWaitReturnsWhileTheProgramRuns) {
  NamedEvent go, done;
  // Wait 0 means the call returns as soon as the probe starts, while block mode holds the probe
  // until go is set.
  EXPECT_EQ(kOk, RunProgram(HelperPath(L"action_probe.exe").c_str(),
                            (L"block " + go.Name() + L" " + done.Name()).c_str(), true, 0));
  // The program cannot finish before `go`.
  EXPECT_FALSE(done.WaitSet(0));
  ::SetEvent(go.Get());
  EXPECT_TRUE(done.WaitSet(kPatience));
}

// A caller that asks for the exit code gets the program's own, and only
// from a program that was waited for to its end.
TEST_F(ProcessOperations, RunProgramReportsTheExitCodeOfAProgramWaitedFor) {
  const std::wstring probe = HelperPath(L"action_probe.exe");
  const std::wstring record = temp_ / UniqueName(L"exit_record");
  const struct {
    std::wstring arguments;
    uint32_t code;
  } cases[] = {{L"record \"" + record + L"\" one", 0},
               {L"block " + UniqueName(L"no_such_event") + L" " + UniqueName(L"nor_this"), 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.begin(), c.arguments.end()));
    uint32_t code = 0xBAD;
    EXPECT_EQ(kOk, RunProgram(probe.c_str(), c.arguments.c_str(), true, kWaitWithoutLimit, &code));
    EXPECT_EQ(c.code, code);
  }
  uint32_t code = 0xBAD;
  // Asking for an exit code without waiting is refused, and the code is left at its earlier value.
  EXPECT_NE(kOk, RunProgram(probe.c_str(), (L"record \"" + record + L"\"").c_str(), true, 0, &code));
  EXPECT_EQ(0xBADu, code);
}

TEST_F(ProcessOperations, RunProgramOfAMissingFileAnswersTheShellError) {
  // A missing program yields the file-not-found code instead of kOk or a generic error.
  EXPECT_EQ(kWinErrFileNotFound,
            RunProgram((temp_ / L"missing.exe").c_str(), nullptr, true, kWaitWithoutLimit));
}

}  // namespace
