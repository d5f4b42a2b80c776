#include "engine/command_line.h"

#include <cwctype>

#include "base/c_format.h"

namespace {

std::wstring Lowered(const std::wstring& text) {
  std::wstring lowered(text);
  for (wchar_t& c : lowered) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lowered;
}

std::wstring WithNumber(const std::wstring& prefix, uint32_t number, const wchar_t* suffix) {
  wchar_t digits[9];
  FormatText(digits, 9, L"%08X", static_cast<unsigned>(number));
  return prefix + digits + suffix;
}

bool IsSwitch(const std::wstring& lowered) {
  static const wchar_t* const kSwitches[] = {
      L"/silent", L"/s", L"-s", L"/quiet", L"/qn", L"/log", L"/uninstall",
      L"/uninstall_copy", L"/repair", L"/upgrade",
  };
  for (const wchar_t* known : kSwitches) {
    if (lowered == known) return true;
  }
  return lowered.compare(0, 5, L"/log=") == 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

CommandLineChoice ParseCommandLine(const std::vector<std::wstring>& arguments,
                                   const std::wstring& programFileName) {
  CommandLineChoice choice;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    const std::wstring lowered = Lowered(argument);
    if (lowered == L"/silent" || lowered == L"/s" || lowered == L"-s") {
      choice.silent = true;
    } else if (lowered == L"/quiet" || lowered == L"/qn") {
      choice.quiet = true;
    } else if (lowered.compare(0, 5, L"/log=") == 0) {
      choice.logPath = argument.substr(5);
    } else if (lowered == L"/log") {
      // A switch right after it is no path: "/LOG /S" asks for no log.
      const bool pathFollows = i + 1 < arguments.size() && !arguments[i + 1].empty() &&
                               arguments[i + 1][0] != L'/' && !IsSwitch(Lowered(arguments[i + 1]));
      choice.logPath = pathFollows ? arguments[++i] : std::wstring();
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

std::wstring UninstallCopyArguments(bool silent, bool quiet, const std::wstring& logPath) {
  std::wstring arguments = L"/UNINSTALL_COPY";
  if (silent) arguments += L" /S";
  if (quiet) arguments += L" /QUIET";
  if (!logPath.empty()) arguments += L" " + QuoteArgument(L"/LOG=" + logPath);
  return arguments;
}

std::wstring ResolveAgainst(const std::wstring& startDirectory, const std::wstring& path) {
  if (path.empty()) return path;
  const bool drivePath = path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
  const bool uncPath = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (drivePath || uncPath) return path;
  if (IsSeparator(path[0])) {
    // The root of the start directory's drive (or of its share).
    if (startDirectory.size() >= 2 && startDirectory[1] == L':') {
      return startDirectory.substr(0, 2) + path;
    }
    return path;
  }
  std::wstring resolved = startDirectory;
  if (!resolved.empty() && !IsSeparator(resolved.back())) resolved += L'\\';
  return resolved + path;
}

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each stands for two.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring SelfDeleteCommandLine(const std::wstring& interpreter, const std::wstring& file,
                                   const std::wstring& directory, bool afterInputEnds) {
  std::wstring command = interpreter + L" /c ";
  if (afterInputEnds) command += L"set /p w= & ";
  command += L"del \"" + file + L"\"";
  if (!directory.empty()) command += L" & rd \"" + directory + L"\"";
  return command;
}

std::wstring ExtractionDirectoryName(const std::wstring& tempDir, uint32_t number) {
  return WithNumber(tempDir + L"BrannicV2Package_", number, L"\\");
}

std::wstring UninstallCopyName(const std::wstring& tempDir, uint32_t number) {
  return WithNumber(tempDir + L"Uninstallation_", number, L".exe");
}
