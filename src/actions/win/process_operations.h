// Ending and starting programs: the work of KillProcess and StartProcess,
// also used by the file copy (a running target program) and the registrar.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/result_codes.h"

// RunProgram's wait for "no limit".
constexpr uint32_t kWaitWithoutLimit = INFINITE;

// Ends every process whose program file matches `name`: a bare file name
// matches in any directory, a path only that file (letter case aside).
// 0 when nothing failed, kErrInvalidArg for an empty name, or the system
// error of a failed listing or termination.
[[nodiscard]] ResultCode KillProcessByName(const wchar_t* name);

// How KillProcessByName reaches a process by its id: the system, or a stand-in
// that shows what happens when an id passes to another process.
class CProcessOpener {
 public:
  virtual ~CProcessOpener() = default;
  // A handle with `access` to the process `id`, owned by the caller; null
  // when it cannot be had.
  virtual HANDLE Open(DWORD access, DWORD id) = 0;
};

// KillProcessByName, reaching processes through `opener`.
[[nodiscard]] ResultCode KillProcessByName(const wchar_t* name, CProcessOpener* opener);

// Ends one process, asking its window to close first. True when the process
// was seen to end.
bool KillProcessById(uint32_t processId);

// The first top-level window of the process (hidden ones too), or null.
HWND FindProcessWindow(uint32_t processId);

// Enables or disables one privilege of this process's token. True when the
// privilege was adjusted.
bool EnablePrivilege(const wchar_t* privilegeName, bool enable);

// Asks the shell to open `file` with `parameters` (may be null), the window
// hidden or shown normally, and waits up to `waitMilliseconds` for it (0: no
// wait). 0 when started, else the system error. With `exitCode`, the program
// must also have ended within the wait, and its exit code goes there.
[[nodiscard]] ResultCode RunProgram(const wchar_t* file, const wchar_t* parameters, bool hidden,
                                    uint32_t waitMilliseconds, uint32_t* exitCode = nullptr);

// The ids of all processes. The list grows until the system's answer fits,
// starting with room for `firstCapacity` ids. 0 or the system error.
[[nodiscard]] ResultCode ListProcessIds(std::vector<DWORD>* ids, size_t firstCapacity = 1024);
