// A program the action tests start, end, copy over and register. The first
// argument chooses what it does:
//
//   wait READY            signals the event READY, then runs until ended
//   window READY RECORD   makes a hidden top-level window, signals READY and
//                         writes "WM_CLOSE" to the file RECORD when the window
//                         is asked to close; runs until ended
//   hold FILE READY       opens FILE without sharing, signals READY, runs
//                         until ended
//   load DLL READY        loads DLL as a program loads its libraries, signals
//                         READY, runs until ended
//   record FILE ...       writes how it was shown and its arguments to FILE
//   block GO DONE         waits for the event GO, then signals the event DONE
//   /regserver, /unregserver
//                         records the registration in the test registry key
//                         (as a COM server program would register itself)
//   ... /s SERVER         as a stand-in for regsvr32 (the last two arguments,
//                         whatever precedes them): records its own path for
//                         SERVER in the test registry key
#include <windows.h>

#include <cwchar>
#include <string>

#include "registration_record.h"

namespace {

constexpr int kUsageError = 64;

bool SignalEvent(const wchar_t* name) {
  HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
  if (!event) return false;
  const bool set = ::SetEvent(event);
  ::CloseHandle(event);
  return set;
}

bool WriteText(const wchar_t* path, const std::wstring& text) {
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const bool ok = ::WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
  ::FlushFileBuffers(file);
  ::CloseHandle(file);
  return ok;
}

[[noreturn]] void RunUntilEnded() {
  for (;;) ::SleepEx(INFINITE, TRUE);
}

const wchar_t* gCloseRecord = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Stays open: the caller must end the process itself.
    WriteText(gCloseRecord, L"WM_CLOSE");
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

int RunWindow(const wchar_t* ready, const wchar_t* record) {
  gCloseRecord = record;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"SetupActionProbe";
  if (!::RegisterClassW(&windowClass)) return 2;
  HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 0,
                                  0, 10, 10, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 3;
  if (!SignalEvent(ready)) return 4;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  return 5;
}

int RunHold(const wchar_t* path, const wchar_t* ready) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  if (!SignalEvent(ready)) return 4;
  RunUntilEnded();
}

int RunLoad(const wchar_t* path, const wchar_t* ready) {
  if (!::LoadLibraryW(path)) return 2;
  if (!SignalEvent(ready)) return 4;
  RunUntilEnded();
}

int RunRecord(int argc, wchar_t** argv) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_HIDE;
  std::wstring text = hidden ? L"hidden" : L"shown";
  for (int i = 3; i < argc; ++i) text += std::wstring(L"|") + argv[i];
  return WriteText(argv[2], text) ? 0 : 2;
}

int RunBlock(const wchar_t* go, const wchar_t* done) {
  HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, go);
  if (!event || ::WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) return 2;
  return SignalEvent(done) ? 0 : 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return kUsageError;
  const std::wstring mode = argv[1];
  if (mode == L"wait" && argc == 3) {
    if (!SignalEvent(argv[2])) return 4;
    RunUntilEnded();
  }
  if (mode == L"window" && argc == 4) return RunWindow(argv[2], argv[3]);
  if (mode == L"hold" && argc == 4) return RunHold(argv[2], argv[3]);
  if (mode == L"load" && argc == 4) return RunLoad(argv[2], argv[3]);
  if (mode == L"record" && argc >= 3) return RunRecord(argc, argv);
  if (mode == L"block" && argc == 4) return RunBlock(argv[2], argv[3]);
  if (mode == L"/regserver") return RecordRegistration(nullptr, L"exe-registered") ? 0 : 2;
  if (mode == L"/unregserver") return RecordRegistration(nullptr, L"exe-unregistered") ? 0 : 2;
  if (argc >= 3 && std::wstring(argv[argc - 2]) == L"/s") {
    wchar_t self[MAX_PATH] = {};
    if (!::GetModuleFileNameW(nullptr, self, MAX_PATH)) return 2;
    return RecordFor(argv[argc - 1], self) ? 0 : 2;
  }
  return kUsageError;
}
