// Deliberately failing programs, to show that the bench reports them.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cwchar>

namespace {

TEST(Bench, Crash) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

TEST(Bench, ExitCode256) {
  // Seen from Linux the exit status is the low byte: 0.
  ::ExitProcess(256);
}

TEST(Bench, Hang) {
  for (;;) ::Sleep(1000);
}

// Runs before the test main when asked: a crash with no filter installed.
struct RawCrash {
  RawCrash() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
      if (std::wcscmp(argv[i], L"--raw-crash") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 2;
      }
    }
  }
} rawCrash;

}  // namespace
