// Drives a setup program the way a user would: finds its dialog and message
// boxes, reads texts and states, clicks and presses keys. Waits are on
// window events of the driven process and on the process itself.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/win/scoped_handle.h"

namespace ui_test {

constexpr DWORD kPatience = 30000;  // ms: a wait that takes longer has failed

class CDrivenProcess {
 public:
  CDrivenProcess() = default;
  ~CDrivenProcess();
  CDrivenProcess(const CDrivenProcess&) = delete;
  CDrivenProcess& operator=(const CDrivenProcess&) = delete;

  // `directory`: the current directory it starts in; empty: this one's.
  bool Start(const std::wstring& program, const std::wstring& arguments,
             const std::wstring& directory = std::wstring());
  // Starts a command line as the system starts one it has stored (an
  // uninstall entry's "UninstallString"): the program is its first token.
  bool StartCommandLine(const std::wstring& commandLine);
  // Drives a process this program did not start (one started by a setup).
  bool Attach(DWORD processId);
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_.Get(); }

  // Waits until `condition` holds, checking it again whenever the process
  // changes a window; false when it has not held within `patience` or the
  // process ended without it.
  bool WaitFor(const std::function<bool()>& condition, DWORD patience = kPatience);
  // The process's exit code once it has ended; false when it did not end.
  bool WaitForExit(DWORD* exitCode, DWORD patience = kPatience);
  // The same, looking meanwhile at every top-level window, shown or not, of
  // the process and of the uninstaller copies it starts; each one seen goes
  // to `windows` as "class 'title'".
  bool WaitForExitWatchingWindows(DWORD* exitCode, std::vector<std::wstring>* windows,
                                  DWORD patience = kPatience);

  // The setup dialog (the top-level dialog with an Install button), or null.
  HWND Dialog() const;
  // A message box of the process (a top-level dialog without one), or null.
  HWND MessageBoxWindow() const;

 private:
  ScopedHandle process_;
  DWORD id_ = 0;
};

std::wstring Text(HWND window);
std::wstring ItemText(HWND dialog, int id);
bool IsShown(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
int BarPosition(HWND dialog);
// The texts of the static controls of a message box, joined by newlines.
std::wstring MessageBoxText(HWND box);

// A click as the button itself would report it.
void Click(HWND dialog, int id);
// Gives the control the focus, as Tab would.
void Focus(HWND dialog, int id);
// A key-down and key-up of `key` for the window that has the focus in the
// dialog's thread (or the dialog).
void PressKey(HWND dialog, WPARAM key);
// The control of the dialog's thread that has the keyboard focus.
HWND FocusedWindow(HWND dialog);

}  // namespace ui_test
