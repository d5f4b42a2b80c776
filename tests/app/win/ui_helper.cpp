// A stand-in program for the dialog tests.
//   ui_helper block [NAME]  notes its start, tells the test it has been
//                     reached and waits until the test lets it go: the
//                     setup's action list stays at this action while the
//                     test looks. NAME gives the events "NAME.Reached" and
//                     "NAME.Go", for tests that run beside the dialog tests.
//   ui_helper idle    waits until the test ends it (a running "browser").
#include <windows.h>

#include <string>

#include "ui_test_names.h"

namespace {

std::wstring OwnDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text = path;
  return text.substr(0, text.rfind(L'\\'));
}

// One file per start, so the test can count how many runs reached here.
void NoteStart() {
  const std::wstring directory = OwnDirectory() + L"\\starts";
  ::CreateDirectoryW(directory.c_str(), nullptr);
  const std::wstring file = directory + L"\\" + std::to_wstring(::GetCurrentProcessId());
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

int Block(const std::wstring& name) {
  NoteStart();
  const std::wstring reachedName = name.empty() ? ui_test::kReachedEvent : name + L".Reached";
  const std::wstring goName = name.empty() ? ui_test::kGoEvent : name + L".Go";
  HANDLE reached = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, reachedName.c_str());
  HANDLE go = ::OpenEventW(SYNCHRONIZE, FALSE, goName.c_str());
  if (!reached || !go) return 3;
  ::SetEvent(reached);
  ::CloseHandle(reached);
  const DWORD waited = ::WaitForSingleObject(go, INFINITE);
  ::CloseHandle(go);
  return waited == WAIT_OBJECT_0 ? 0 : 4;
}

int Idle() {
  HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::WaitForSingleObject(never, INFINITE);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"block") return Block(argc > 2 ? argv[2] : L"");
  if (mode == L"idle") return Idle();
  return 2;
}
