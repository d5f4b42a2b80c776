#include <windows.h>

#include <shlwapi.h>

#include <string>

#include "actions/win/file_operations.h"
#include "base/win/handle_inheritance.h"
#include "base/win/scoped_handle.h"
#include "engine/command_line.h"
#include "engine/win/setup_engine.h"

namespace {

constexpr wchar_t kCopyDirectoryPrefix[] = L"BrannicV2Package_";

// The directory of the uninstaller's copy, with a final backslash, when the
// program runs from one (a directory the launcher made for it); else empty.
std::wstring CopyDirectoryOf(const std::wstring& program) {
  const size_t slash = program.rfind(L'\\');
  if (slash == std::wstring::npos || slash == 0) return std::wstring();
  const size_t parentSlash = program.rfind(L'\\', slash - 1);
  if (parentSlash == std::wstring::npos) return std::wstring();
  const std::wstring name = program.substr(parentSlash + 1, slash - parentSlash - 1);
  if (name.compare(0, wcslen(kCopyDirectoryPrefix), kCopyDirectoryPrefix) != 0) {
    return std::wstring();
  }
  return program.substr(0, slash + 1);
}

}  // namespace

int CSetupEngine::FinishSetup() {
  if (finished_ != -1) return finished_;
  if (instanceMutex_) {
    ::ReleaseMutex(instanceMutex_.Get());
    instanceMutex_.Reset();
  }
  context_.packedFiles = nullptr;
  packageFiles_.Close();
  // Only a directory this run made is its to remove: one that appeared
  // under the chosen name without being made here is someone else's.
  if (packageFiles_.RootMade() && !context_.extractionRoot.IsEmpty()) {
    // The console host of a certificate tool that ended a moment ago can
    // still be running in the tool's directory, which it keeps from being
    // removed for some milliseconds (measured under Wine): a few more
    // tries, then what is locked goes at restart.
    const wchar_t* root = context_.extractionRoot.Wide();
    (void)DeleteDirectoryTree(root);
    for (int attempt = 0; attempt < 10 && ::GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES;
         ++attempt) {
      ::Sleep(50);
      (void)DeleteDirectoryTree(root);
    }
  }
  finished_ = DeleteSelf();
  return finished_;
}

// A running program cannot delete its own file: a hidden command interpreter
// does it once the program has ended. The interpreter starts suspended and
// at idle priority while this process runs at high priority, so that the
// program is gone when the command runs; the file is also marked for
// deletion at the next restart in case it is not. The priorities alone do
// not order it everywhere (Wine schedules both alike, and the command ran
// while the program was still ending): the interpreter first reads a pipe
// whose writing end this process keeps open, on purpose, until the system
// closes it at the end.
int CSetupEngine::DeleteSelf() {
  if (!movedLauncher_.empty()) {
    const std::wstring moved = movedLauncher_;
    movedLauncher_.clear();
    return DeleteWhenEnded(moved.c_str(), CopyDirectoryOf(moved));
  }
  if (!(context_.listSelector == ModeUninstall && (uninstallCopy_ || selfDeletePermitted_))) {
    return 1;
  }
  wchar_t program[MAX_PATH] = {};
  const DWORD programLength = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (programLength == 0 || programLength >= MAX_PATH) return 0;
  return DeleteWhenEnded(program, uninstallCopy_ ? CopyDirectoryOf(program) : std::wstring());
}

int CSetupEngine::DeleteWhenEnded(const wchar_t* program, const std::wstring& copyDirectory) {
  wchar_t interpreter[MAX_PATH] = {};
  const DWORD interpreterLength = ::GetEnvironmentVariableW(L"COMSPEC", interpreter, MAX_PATH);
  if (interpreterLength == 0 || interpreterLength >= MAX_PATH) return 0;
  CSelfDeleteSystem* system = SelfDeleteSystem();
  system->DeleteAtRestart(program);
  if (!copyDirectory.empty()) system->DeleteAtRestart(copyDirectory.c_str());
  wchar_t shortPath[MAX_PATH] = {};
  const DWORD shortLength = ::GetShortPathNameW(program, shortPath, MAX_PATH);
  if (shortLength == 0 || shortLength >= MAX_PATH) return 0;

  ScopedHandle readEnd, writeEnd;
  if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), nullptr, 0) ||
      !::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    readEnd.Reset();
    writeEnd.Reset();  // without the pipe the priorities alone order it
  }
  std::wstring command = SelfDeleteCommandLine(interpreter, shortPath, copyDirectory,
                                               readEnd.IsValid());
  if (command.size() >= 2 * MAX_PATH) return 0;

  PROCESS_INFORMATION started = {};
  if (!system->StartSuspended(interpreter, &command[0], readEnd.Get(), &started)) return 0;
  (void)writeEnd.Release();  // closed by the system when this process ends: the signal
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  selfDeleteProcessId_ = started.dwProcessId;
  system->SetPriority(::GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  system->SetAttributesNormal(program);
  system->SetPriority(process.Get(), IDLE_PRIORITY_CLASS);
  system->Resume(thread.Get());
  return 1;
}

CSelfDeleteSystem* CSetupEngine::SelfDeleteSystem() {
  static CSelfDeleteSystem system;
  return &system;
}

void CSelfDeleteSystem::DeleteAtRestart(const wchar_t* path) {
  (void)::MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool CSelfDeleteSystem::StartSuspended(const wchar_t* interpreter, wchar_t* commandLine,
                                       HANDLE input, PROCESS_INFORMATION* started) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  if (input) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = input;
  }
  return CreateProcessInheriting(interpreter, commandLine, CREATE_SUSPENDED, startup, &input,
                                 input ? 1 : 0, started);
}

void CSelfDeleteSystem::SetPriority(HANDLE process, DWORD priorityClass) {
  ::SetPriorityClass(process, priorityClass);
}

void CSelfDeleteSystem::SetAttributesNormal(const wchar_t* file) {
  ::SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
}

void CSelfDeleteSystem::Resume(HANDLE thread) { ::ResumeThread(thread); }
