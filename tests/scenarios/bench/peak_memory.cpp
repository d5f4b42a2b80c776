// Peak memory of a program run: starts the command line given, samples the
// process's private bytes and working set every 2 ms until it ends, and
// prints the highest values and its exit code. A benchmark tool, not a test:
//   peak_memory.exe "C:\path\Setup.exe" /S
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>

#include "base/win/scoped_handle.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: peak_memory PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  std::wstring command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += L' ';
    command += i == 1 ? L"\"" + std::wstring(argv[i]) + L"\"" : std::wstring(argv[i]);
  }
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(argv[1], &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
    std::fwprintf(stderr, L"cannot start %ls: %lu\n", argv[1], ::GetLastError());
    return 2;
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  SIZE_T privateBytes = 0, reportedPeakPrivate = 0, workingSet = 0, peakWorkingSet = 0;
  for (;;) {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (::GetProcessMemoryInfo(process.Get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters)) {
      // Commit charge: Windows reports it twice; Wine fills only the older
      // field for another process.
      const SIZE_T committed =
          counters.PrivateUsage > counters.PagefileUsage ? counters.PrivateUsage : counters.PagefileUsage;
      if (committed > privateBytes) privateBytes = committed;
      if (counters.PeakPagefileUsage > reportedPeakPrivate) reportedPeakPrivate = counters.PeakPagefileUsage;
      if (counters.WorkingSetSize > workingSet) workingSet = counters.WorkingSetSize;
      if (counters.PeakWorkingSetSize > peakWorkingSet) peakWorkingSet = counters.PeakWorkingSetSize;
    }
    if (::WaitForSingleObject(process.Get(), 2) == WAIT_OBJECT_0) break;
  }
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.Get(), &exitCode);
  std::wprintf(L"private_bytes_peak %lu\nreported_peak_private_bytes %lu\nworking_set_peak %lu\n"
               L"reported_peak_working_set %lu\nexit_code %lu\n",
               static_cast<unsigned long>(privateBytes),
               static_cast<unsigned long>(reportedPeakPrivate), static_cast<unsigned long>(workingSet),
               static_cast<unsigned long>(peakWorkingSet), exitCode);
  return 0;
}
