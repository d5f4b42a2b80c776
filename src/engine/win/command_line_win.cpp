#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "actions/win/file_operations.h"
#include "actions/win/process_operations.h"
#include "base/win/scoped_handle.h"
#include "engine/command_line.h"
#include "engine/win/log_file.h"
#include "engine/win/private_directory.h"
#include "engine/win/setup_engine.h"

namespace {

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  ScopedLocalBlock block(::CommandLineToArgvW(::GetCommandLineW(), &count));
  wchar_t** argv = static_cast<wchar_t**>(block.Get());
  for (int i = 1; argv && i < count; ++i) arguments.push_back(argv[i]);
  return arguments;
}

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(path, length);
}

}  // namespace

int CSetupEngine::HandleCmdLine(int32_t* relaunched) {
  if (relaunched) *relaunched = 0;
  const CommandLineChoice choice = ParseCommandLine(ProcessArguments(), ProgramPath());
  SetRunState(choice.mode, choice.silent, choice.uninstallCopy, choice.selfDeletePermitted,
              choice.quiet);
  if (!choice.logPath.empty()) {
    (void)OpenLog(choice.logPath);  // a log that cannot be opened stops nothing
    WriteRunFacts(&log_, runMode_, choice.silent, choice.quiet);
  }
  if (runMode_ != ModeUninstallLauncher) return 1;
  if (relaunched) *relaunched = 1;
  const int started = RelaunchAsUninstallCopy();
  if (!started) log_.Write("The uninstaller's copy could not be made or started");
  return started;
}

bool CSetupEngine::OpenLog(const std::wstring& path) {
  const std::wstring resolved = ResolveAgainst(startDirectory_, path);
  // The full path without "." and "..", which the copy is handed on.
  wchar_t full[1024] = {};
  const DWORD length = ::GetFullPathNameW(resolved.c_str(), 1024, full, nullptr);
  const std::wstring absolute = length && length < 1024 ? std::wstring(full, length) : resolved;
  std::unique_ptr<CLogSink> sink = OpenLogFile(absolute);
  if (!sink) return false;
  log_.Open(std::move(sink), SystemLogClock());
  logPath_ = absolute;
  return true;
}

// The copy lives in a fresh private directory of its own (see
// private_directory.h): it runs elevated from a place nobody else could
// have prepared, and its self-deletion takes the directory with it.
int CSetupEngine::RelaunchAsUninstallCopy() {
  const std::wstring program = ProgramPath();
  if (program.empty()) return 0;
  std::wstring directory;
  if (CreatePrivateDirectory(ExtractionDirectoryName, IsProcessElevated(), &directory) != kOk) {
    return 0;
  }
  uint32_t number = 0;
  if (RandomNumber(&number) != kOk) return 0;
  const std::wstring copy = UninstallCopyName(directory, number);
  if (copy.size() >= MAX_PATH || CopyFileReplacing(program.c_str(), copy.c_str(), false) != kOk) {
    (void)DeleteDirectoryTree(directory.c_str());
    return 0;
  }
  const std::wstring arguments = UninstallCopyArguments(silent_ != 0, quiet_, logPath_);
  log_.Write("Handing the uninstallation to %s %s", Utf8(copy.c_str()).c_str(),
             Utf8(arguments.c_str()).c_str());
  if (!quiet_) return RunProgram(copy.c_str(), arguments.c_str(), silent_ != 0, 0) == kOk ? 1 : 0;

  // A quiet launcher waits for its copy, whose list usually deletes the
  // product's directory, this program's file with it. A running program's
  // file cannot be deleted but can be renamed on its volume: it waits
  // beside the copy instead, and goes with the copy's directory when this
  // process ends. On another volume it stays, and is left to the restart.
  std::wstring moved = directory + program.substr(program.rfind(L'\\') + 1);
  if (moved.size() >= MAX_PATH || !::MoveFileExW(program.c_str(), moved.c_str(), 0)) {
    moved.clear();
  } else {
    log_.Write("This program waits for its copy as %s", Utf8(moved.c_str()).c_str());
  }
  // Hidden and waited for: a quiet launcher ends with the copy's exit code.
  const bool ran = RunProgram(copy.c_str(), arguments.c_str(), true, kWaitWithoutLimit,
                              &relaunchExitCode_) == kOk;
  if (!moved.empty()) {
    // A copy that did not run or failed may have left the product in place:
    // it keeps its uninstaller.
    const bool removed = ran && (relaunchExitCode_ == 0 || relaunchExitCode_ == 3010);
    if (!removed && ::MoveFileExW(moved.c_str(), program.c_str(), 0)) moved.clear();
    movedLauncher_ = moved;
  }
  return ran ? 1 : 0;
}
