// The stub replaces the C++ library's failure functions to keep their
// baggage out of setup. What the lower layers catch (std::bad_alloc, which
// they answer with kErrNoMemory) must still be thrown; what nothing catches
// must still end the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/win/scoped_handle.h"

namespace {

std::wstring ProbePath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring own(path);
  return own.substr(0, own.rfind(L'\\')) + L"\\library_failure_probe.exe";
}

// The probe's exit code, or a value no probe gives when it did not run.
DWORD RunProbe(const wchar_t* failure) {
  std::wstring commandLine = L"\"" + ProbePath() + L"\" " + failure;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 0xBAD;
  }
  ScopedHandle processHandle(process.hProcess);
  ScopedHandle threadHandle(process.hThread);
  if (::WaitForSingleObject(processHandle.Get(), 30000) != WAIT_OBJECT_0) return 0xBAD;
  DWORD code = 0xBAD;
  ::GetExitCodeProcess(processHandle.Get(), &code);
  return code;
}

TEST(LibraryFailuresTest, AllocationFailuresAreCaughtAndTheRestAbort) {
  constexpr DWORD kCaught = 0, kAborted = 3;
  const struct {
    const wchar_t* failure;
    DWORD exitCode;
  } kCases[] = {{L"allocator-limit", kCaught},
                {L"array-length", kCaught},
                {L"string-length", kAborted},
                {L"uncaught", kAborted}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.failure);
    EXPECT_EQ(c.exitCode, RunProbe(c.failure));
  }
}

}  // namespace
