// Starting a program that inherits exactly the handles it is meant to have.
#pragma once

#include <windows.h>

#include <cstddef>

// CreateProcessW, with the new process inheriting only `handles` (which
// must be inheritable): none at all when `count` is 0. Inheriting every
// inheritable handle would hand the program whatever else the process has
// open, a pipe's other end among them, and keep it open as long as the
// program runs. The caller owns the handles in `started`; on failure the
// system's last error tells why.
[[nodiscard]] bool CreateProcessInheriting(const wchar_t* application, wchar_t* commandLine,
                                           DWORD creationFlags, const STARTUPINFOW& startup,
                                           const HANDLE* handles, size_t count,
                                           PROCESS_INFORMATION* started);
