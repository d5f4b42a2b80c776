/*
 * Implements the driver the header declares. A CDrivenProcess owns the handle and id of one
 * process it started or attached to, and every window lookup keeps only top-level windows whose
 * owner is that id. WaitFor is the shared loop: it hooks the process's window events, waits on the
 * process handle and the message queue in slices of kRecheck, pumps messages and checks the
 * condition again. WaitForExitWatchingWindows runs that loop with a condition that never holds and
 * records windows on each wake. The free functions read and operate controls of a dialog by id
 * through window messages.
 */
#include "ui_driver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <set>

namespace ui_test {

namespace {

// Control id whose presence tells the setup dialog apart from a message box in MatchWindow.
constexpr int kInstallButton = 1002;

// Wine 8 delivers no out-of-context window events of another process, so
// the wait on the process also ends this often to look again; on Windows
// the events wake the wait first.
constexpr DWORD kRecheck = 20;

// Window events of the driven process wake the waiting thread; the hook's
// callback itself only needs to exist.
void CALLBACK OnWindowEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

// Carries the search inputs into MatchWindow through the EnumWindows LPARAM and carries the result
// back; found stays null when nothing matches.
struct WindowSearch {
  DWORD processId;
  bool wantDialog;
  HWND found;
};

// Accepts a visible top-level window of the searched process with the dialog class, whose having
// item kInstallButton equals wantDialog. Returning FALSE ends the enumeration at the first such
// window, so among several candidates the first in enumeration order wins.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId) return TRUE;
  wchar_t className[32] = {};
  ::GetClassNameW(window, className, 32);
  if (wcscmp(className, L"#32770") != 0 || !::IsWindowVisible(window)) return TRUE;
  const bool isDialog = ::GetDlgItem(window, kInstallButton) != nullptr;
  if (isDialog != search->wantDialog) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindTopWindow(DWORD processId, bool wantDialog) {
  WindowSearch search = {processId, wantDialog, nullptr};
  ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The process and the uninstaller copies it started ("Uninstallation_").
std::set<DWORD> WatchedProcesses(DWORD processId) {
  // The process itself is always in the set, even when the snapshot fails. Only direct children
  // are added, matched by a case-insensitive 15-character prefix, the length of "Uninstallation_".
  std::set<DWORD> ids = {processId};
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  PROCESSENTRY32W entry = {sizeof entry};
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ParentProcessID == processId &&
        _wcsnicmp(entry.szExeFile, L"Uninstallation_", 15) == 0) {
      ids.insert(entry.th32ProcessID);
    }
  }
  return ids;
}

// Per-look state for NoteWindow: processes is rebuilt on every look, while seen and windows point
// at storage that outlives the looks.
struct WindowWatch {
  std::set<DWORD> processes;
  std::set<HWND>* seen;
  std::vector<std::wstring>* windows;
};

BOOL CALLBACK NoteWindow(HWND window, LPARAM parameter) {
  WindowWatch* watch = reinterpret_cast<WindowWatch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // insert().second is false for a handle already noted, so each window handle gives one entry
  // however many looks find it, and windows seen only once still count, shown or hidden.
  if (!watch->processes.count(owner) || !watch->seen->insert(window).second) return TRUE;
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  watch->windows->push_back(std::wstring(className) + L" '" + Text(window) + L"'" +
                            (::IsWindowVisible(window) ? L" shown" : L" hidden"));
  return TRUE;
}

// Appends the non-empty text of each Static descendant, with a newline between entries but none
// before the first.
BOOL CALLBACK CollectStatic(HWND window, LPARAM parameter) {
  wchar_t className[32] = {};
  ::GetClassNameW(window, className, 32);
  if (_wcsicmp(className, L"Static") == 0) {
    std::wstring* texts = reinterpret_cast<std::wstring*>(parameter);
    const std::wstring text = Text(window);
    if (!text.empty()) *texts += (texts->empty() ? L"" : L"\n") + text;
  }
  return TRUE;
}

}  // namespace

// A zero-timeout wait returns WAIT_TIMEOUT only while the process still runs; after terminating
// it, the destructor waits up to kPatience for it to end.
CDrivenProcess::~CDrivenProcess() {
  // A test that failed halfway leaves nothing running behind it.
  if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.Get(), 0xDEAD);
    ::WaitForSingleObject(process_.Get(), kPatience);
  }
}

bool CDrivenProcess::Start(const std::wstring& program, const std::wstring& arguments,
                           const std::wstring& directory) {
  // The program is quoted as the first token so a path with spaces stays one argument;
  // CreateProcessW may write into the command buffer, hence the mutable string passed as
  // &command[0].
  std::wstring command = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &started)) {
    return false;
  }
  ::CloseHandle(started.hThread);
  // The thread handle is closed at once; only the process handle is kept, for waits, the exit code
  // and termination.
  process_.Reset(started.hProcess);
  id_ = started.dwProcessId;
  return true;
}

bool CDrivenProcess::StartCommandLine(const std::wstring& commandLine) {
  // With no application name, CreateProcessW takes the program from the first token of this
  // writable copy.
  std::wstring command = commandLine;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
    return false;
  }
  ::CloseHandle(started.hThread);
  process_.Reset(started.hProcess);
  id_ = started.dwProcessId;
  return true;
}

bool CDrivenProcess::Attach(DWORD processId) {
  // The rights cover what the class does with the handle: wait on it, read its exit code and
  // terminate it in the destructor.
  process_.Reset(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                               FALSE, processId));
  // Cleared on failure so no id of an earlier process stays behind.
  id_ = process_ ? processId : 0;
  return static_cast<bool>(process_);
}

bool CDrivenProcess::WaitFor(const std::function<bool()>& condition, DWORD patience) {
  // The hook is limited to the driven process; out-of-context events reach this thread through its
  // message queue, which is why the loop pumps messages after each wake.
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnWindowEvent, id_, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  const DWORD start = ::GetTickCount();
  bool held = condition();
  while (!held) {
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap. Example:
    // patience 30000 and spent 29990 give left 10, so the last slice is 10 ms instead of kRecheck.
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= patience) break;
    HANDLE process = process_.Get();
    const DWORD left = patience - spent;
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &process, FALSE,
                                                    left < kRecheck ? left : kRecheck, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    // Checked after every wake, whether an event, a message, the slice ending or the process
    // exiting caused it.
    held = condition();
    if (woken == WAIT_OBJECT_0) break;  // ended: what holds now holds for good
  }
  // A hook that failed only loses the early wakes; the kRecheck slices still drive the loop.
  if (hook) ::UnhookWinEvent(hook);
  return held;
}

bool CDrivenProcess::WaitForExit(DWORD* exitCode, DWORD patience) {
  if (::WaitForSingleObject(process_.Get(), patience) != WAIT_OBJECT_0) return false;
  return ::GetExitCodeProcess(process_.Get(), exitCode) != 0;
}

bool CDrivenProcess::WaitForExitWatchingWindows(DWORD* exitCode, std::vector<std::wstring>* windows,
                                                DWORD patience) {
  std::set<HWND> seen;
  // Never holds, so WaitFor returns only when the process ends or patience runs out, listing
  // windows on every wake. The watched set is rebuilt each time to catch uninstaller copies
  // started meanwhile, and one more look after the wait catches windows of the final slice.
  auto look = [&] {
    WindowWatch watch{WatchedProcesses(id_), &seen, windows};
    ::EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(&watch));
    return false;
  };
  (void)WaitFor(look, patience);  // ends when the process does
  (void)look();
  // Reads the exit code without waiting: false when patience ran out with the process still
  // running.
  return WaitForExit(exitCode, 0);
}

HWND CDrivenProcess::Dialog() const { return FindTopWindow(id_, true); }
HWND CDrivenProcess::MessageBoxWindow() const { return FindTopWindow(id_, false); }

// The buffer holds 1024 characters with the terminator; SMTO_ABORTIFHUNG and kPatience bound the
// wait on a window that does not answer, which yields the marker text instead of blocking.
std::wstring Text(HWND window) {
  wchar_t text[1024] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, kPatience, &length)) {
    return L"<no answer>";
  }
  // length is the character count WM_GETTEXT reported, without the terminator.
  return std::wstring(text, length);
}

std::wstring ItemText(HWND dialog, int id) { return Text(::GetDlgItem(dialog, id)); }

// Reads the control's own WS_VISIBLE style, so unlike IsWindowVisible a control counts as shown
// even while its dialog is hidden.
bool IsShown(HWND dialog, int id) {
  return (::GetWindowLongW(::GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool IsEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != 0; }

// Position of the progress control with id 1008, read with PBM_GETPOS.
int BarPosition(HWND dialog) {
  return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, 1008), PBM_GETPOS, 0, 0));
}

std::wstring MessageBoxText(HWND box) {
  std::wstring texts;
  ::EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// Posted, not sent: the caller returns without waiting for the dialog to handle the command. The
// lParam carries the button's handle, as a BN_CLICKED notification does.
void Click(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// With lParam TRUE, WM_NEXTDLGCTL takes wParam as the control's handle rather than as a direction.
void Focus(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(dialog, id)), TRUE);
}

// Asks the thread that owns the dialog, since focus is kept per thread; null when that thread has
// no focus window or the query fails.
HWND FocusedWindow(HWND dialog) {
  GUITHREADINFO info = {sizeof info};
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void PressKey(HWND dialog, WPARAM key) {
  HWND target = FocusedWindow(dialog);
  if (!target) target = dialog;
  // lParam holds repeat count 1 and the scan code in bits 16 to 23; the key-up adds bit 30 (key
  // was down) and bit 31 (being released), together 0xC0000000.
  const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  ::PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
  ::PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
}

}  // namespace ui_test
