#include "actions/win/process_operations.h"

#include <psapi.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <string>

#include "base/text_buffer.h"
#include "base/win/file_names.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"

namespace {

constexpr DWORD kCloseGraceMilliseconds = 500;
constexpr DWORD kTerminateWaitMilliseconds = 1000;
constexpr size_t kImagePathChars = 520;

// What KillProcessByName looks for: the text as given and its last path
// component.
struct ProcessPattern {
  std::wstring text;
  PathBuffer fileName;
  bool isPath = false;

  bool Matches(const wchar_t* imagePath, const wchar_t* imageName) const {
    if (EqualsIgnoringCase(imagePath, text.c_str())) return true;
    return !isPath && EqualsIgnoringCase(imageName, fileName.Get());
  }
};

ProcessPattern PatternFor(const wchar_t* name) {
  ProcessPattern pattern;
  pattern.text = name;
  (void)pattern.fileName.Copy(name);  // no file name is longer than a path
  ::PathStripPathW(pattern.fileName.Data());
  const size_t length = pattern.fileName.Length();
  if (length > 0 && pattern.fileName.Get()[length - 1] == L'\\')
    pattern.fileName.Data()[length - 1] = 0;
  pattern.isPath = !EqualsIgnoringCase(pattern.fileName.Get(), name);
  return pattern;
}

class CSystemProcessOpener : public CProcessOpener {
 public:
  HANDLE Open(DWORD access, DWORD id) override { return ::OpenProcess(access, FALSE, id); }
};

constexpr DWORD kEndAccess = PROCESS_TERMINATE | SYNCHRONIZE;

// One handle serves the match and the end: an id reopened after the match
// may already name another process, once the matched one has ended. The
// module list needs rights that some processes refuse while still giving
// their program file and their end.
HANDLE OpenForMatchAndEnd(CProcessOpener* opener, DWORD processId) {
  if (HANDLE process = opener->Open(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | kEndAccess,
                                    processId))
    return process;
  return opener->Open(PROCESS_QUERY_LIMITED_INFORMATION | kEndAccess, processId);
}

// The program file of a process; false when it cannot be queried. A 32-bit
// process cannot read the module list of a 64-bit one; the system still
// tells it the program file.
bool ReadImagePath(HANDLE process, wchar_t (&path)[kImagePathChars], PathBuffer* name) {
  DWORD chars = kImagePathChars;
  if (!::GetModuleFileNameExW(process, nullptr, path, kImagePathChars) &&
      !::QueryFullProcessImageNameW(process, 0, path, &chars))
    return false;
  // The whole path may not fit the name's buffer; its last part does.
  return name->Copy(::PathFindFileNameW(path)) == kOk;
}

// Asks the process's window to close, gives it a moment, then terminates the
// process in any case. 0 when the process is gone.
ResultCode EndMatchingProcess(HANDLE process, DWORD processId) {
  if (HWND window = FindProcessWindow(processId)) {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(process, kCloseGraceMilliseconds);
  }
  ResultCode result = kOk;
  if (!::TerminateProcess(process, 0)) result = LastErrorOrFailure();
  const DWORD wait = ::WaitForSingleObject(process, kTerminateWaitMilliseconds);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_FAILED) result = kOk;
  return result;
}

}  // namespace

ResultCode ListProcessIds(std::vector<DWORD>* ids, size_t firstCapacity) {
  size_t capacity = firstCapacity > 0 ? firstCapacity : 1;
  for (;;) {
    ids->assign(capacity, 0);
    DWORD bytesReturned = 0;
    const DWORD bytes = static_cast<DWORD>(capacity * sizeof(DWORD));
    if (!::EnumProcesses(ids->data(), bytes, &bytesReturned)) return LastErrorOrFailure();
    // A full buffer may mean the list was cut: ask again with more room.
    if (bytesReturned < bytes) {
      ids->resize(bytesReturned / sizeof(DWORD));
      return kOk;
    }
    capacity *= 2;
  }
}

ResultCode KillProcessByName(const wchar_t* name) {
  CSystemProcessOpener system;
  return KillProcessByName(name, &system);
}

ResultCode KillProcessByName(const wchar_t* name, CProcessOpener* opener) {
  if (!name || !*name || !opener) return kErrInvalidArg;
  const ProcessPattern pattern = PatternFor(name);
  EnablePrivilege(SE_DEBUG_NAME, true);

  std::vector<DWORD> ids;
  ResultCode result = ListProcessIds(&ids);
  if (result != kOk) return result;
  for (DWORD id : ids) {
    // A process that cannot be ended is left alone, matching or not.
    ScopedHandle process(OpenForMatchAndEnd(opener, id));
    if (!process) continue;
    wchar_t imagePath[kImagePathChars] = {};
    PathBuffer imageName;
    if (!ReadImagePath(process.Get(), imagePath, &imageName)) continue;
    if (!pattern.Matches(imagePath, imageName.Get())) continue;
    const ResultCode ended = EndMatchingProcess(process.Get(), id);
    if (ended != kOk) result = ended;
  }
  return result;
}

bool KillProcessById(uint32_t processId) {
  EnablePrivilege(SE_DEBUG_NAME, true);
  ScopedHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  if (!process) return false;
  if (HWND window = FindProcessWindow(processId)) {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.Get(), kCloseGraceMilliseconds) == WAIT_OBJECT_0)
      return true;
  }
  ::TerminateProcess(process.Get(), 0);
  return ::WaitForSingleObject(process.Get(), kCloseGraceMilliseconds) == WAIT_OBJECT_0;
}

HWND FindProcessWindow(uint32_t processId) {
  for (HWND window = ::GetTopWindow(nullptr); window;
       window = ::GetWindow(window, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId) return window;
  }
  return nullptr;
}

bool EnablePrivilege(const wchar_t* privilegeName, bool enable) {
  ScopedHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.Receive()))
    return false;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  if (!::LookupPrivilegeValueW(nullptr, privilegeName, &privileges.Privileges[0].Luid))
    return false;
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  if (!::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr)) return false;
  return ::GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

ResultCode RunProgram(const wchar_t* file, const wchar_t* parameters, bool hidden,
                      uint32_t waitMilliseconds, uint32_t* exitCode) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = file;
  info.lpParameters = parameters ? parameters : L"";
  info.nShow = hidden ? SW_HIDE : SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) return LastErrorOrFailure();
  ScopedHandle process(info.hProcess);
  // An exit code needs a process that was waited for to its end.
  if (waitMilliseconds == 0 || !process) return exitCode ? kErrGeneral : kOk;
  const DWORD waited = ::WaitForSingleObject(process.Get(), waitMilliseconds);
  if (!exitCode) return kOk;
  DWORD code = 0;
  if (waited != WAIT_OBJECT_0 || !::GetExitCodeProcess(process.Get(), &code)) return kErrGeneral;
  *exitCode = code;
  return kOk;
}
