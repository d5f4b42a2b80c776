#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "actions/win/file_operations.h"
#include "actions/win/process_operations.h"
#include "base/win/scoped_handle.h"
#include "engine/command_line.h"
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
  SetRunState(choice.mode, choice.silent, choice.uninstallCopy, choice.selfDeletePermitted);
  if (runMode_ != ModeUninstallLauncher) return 1;
  if (relaunched) *relaunched = 1;
  return RelaunchAsUninstallCopy();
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
  const std::wstring arguments = UninstallCopyArguments(silent_ != 0);
  return RunProgram(copy.c_str(), arguments.c_str(), silent_ != 0, 0) == kOk ? 1 : 0;
}
