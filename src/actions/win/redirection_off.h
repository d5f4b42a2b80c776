// Switches the thread's WOW64 file-system redirection off for an action's
// lifetime, so that its paths (System32, ...) reach the native directories.
// One saved state serves all: the run loop keeps one action alive at a time,
// on one thread.
#pragma once

#include "base/win/system_info.h"

class ScopedRedirectionOff {
 public:
  ScopedRedirectionOff() { SetWow64FsRedirection(true); }
  ~ScopedRedirectionOff() { SetWow64FsRedirection(false); }
  ScopedRedirectionOff(const ScopedRedirectionOff&) = delete;
  ScopedRedirectionOff& operator=(const ScopedRedirectionOff&) = delete;
};

// Inside an action that holds redirection off: switches it back on for a
// while, for work that loads DLLs on this thread (the shell starting a
// program), which fails with redirection off, and off again after.
class ScopedRedirectionOn {
 public:
  ScopedRedirectionOn() { SetWow64FsRedirection(false); }
  ~ScopedRedirectionOn() { SetWow64FsRedirection(true); }
  ScopedRedirectionOn(const ScopedRedirectionOn&) = delete;
  ScopedRedirectionOn& operator=(const ScopedRedirectionOn&) = delete;
};
