#include "engine/command_line.h"

#include <cstdio>
#include <cwctype>

namespace {

std::wstring Lowered(const std::wstring& text) {
  std::wstring lowered(text);
  for (wchar_t& c : lowered) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lowered;
}

std::wstring WithNumber(const std::wstring& prefix, uint32_t number, const wchar_t* suffix) {
  wchar_t digits[9];
  std::swprintf(digits, 9, L"%08X", static_cast<unsigned>(number));
  return prefix + digits + suffix;
}

}  // namespace

CommandLineChoice ParseCommandLine(const std::vector<std::wstring>& arguments,
                                   const std::wstring& programFileName) {
  CommandLineChoice choice;
  for (const std::wstring& argument : arguments) {
    const std::wstring lowered = Lowered(argument);
    if (lowered == L"/silent" || lowered == L"/s" || lowered == L"-s") {
      choice.silent = true;
    } else if (choice.mode != ModeUnset) {
      continue;  // only the first mode switch counts
    } else if (lowered == L"/uninstall") {
      choice.mode = ModeUninstall;
    } else if (lowered == L"/uninstall_copy") {
      choice.mode = ModeUninstall;
      choice.uninstallCopy = true;
    } else if (lowered == L"/repair") {
      choice.mode = ModeRepair;
    } else if (lowered == L"/upgrade") {
      choice.mode = ModeUpgrade;
    }
  }
  if (choice.mode != ModeUnset) return choice;
  const size_t slash = programFileName.find_last_of(L"\\/");
  const std::wstring fileName =
      slash == std::wstring::npos ? programFileName : programFileName.substr(slash + 1);
  if (Lowered(fileName).find(L"uninstall.exe") != std::wstring::npos) {
    choice.mode = ModeUninstallLauncher;
    choice.selfDeletePermitted = false;
  } else {
    choice.mode = ModeInstall;
  }
  return choice;
}

std::wstring UninstallCopyArguments(bool silent) {
  return silent ? L"/UNINSTALL_COPY /S" : L"/UNINSTALL_COPY";
}

std::wstring SelfDeleteCommandLine(const std::wstring& interpreter, const std::wstring& file,
                                   const std::wstring& directory) {
  std::wstring command = interpreter + L" /c del \"" + file + L"\"";
  if (!directory.empty()) command += L" & rd \"" + directory + L"\"";
  return command;
}

std::wstring ExtractionDirectoryName(const std::wstring& tempDir, uint32_t number) {
  return WithNumber(tempDir + L"BrannicV2Package_", number, L"\\");
}

std::wstring UninstallCopyName(const std::wstring& tempDir, uint32_t number) {
  return WithNumber(tempDir + L"Uninstallation_", number, L".exe");
}
