// How a run starts: the run mode and the switches read from the command
// line, and the names of the temporary files a run makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/setup_context.h"

struct CommandLineChoice {
  SetupMode mode = ModeUnset;
  bool silent = false;               // "/SILENT", "/S", "-S"
  bool quiet = false;                // "/QUIET", "/QN": no window, no message, no question
  std::wstring logPath;              // "/LOG=PATH" or "/LOG PATH"; empty: no log
  bool uninstallCopy = false;        // "/UNINSTALL_COPY": delete our own file at the end
  bool selfDeletePermitted = true;   // false only for the uninstaller that relaunches
};

// `arguments` come after the program name; `programFileName` is the running
// program's file name (a full path is fine: only its last part counts).
// Switches compare without letter case; the first mode switch wins and
// unknown arguments are ignored. Without a mode switch, a program whose
// file name contains "uninstall.exe" (any case) is the uninstall launcher.
// "/LOG" takes the next argument as its path unless that is a switch; the
// last "/LOG" wins, and one without a path asks for no log.
CommandLineChoice ParseCommandLine(const std::vector<std::wstring>& arguments,
                                   const std::wstring& programFileName);

// The arguments of the uninstaller's temporary copy: it runs as the
// launcher was asked to, and writes to the same log (`logPath` absolute).
std::wstring UninstallCopyArguments(bool silent, bool quiet, const std::wstring& logPath);

// `path` as the directory setup was started in resolves it: absolute paths
// (a drive and a root, or a UNC path) stay, a path from the root takes the
// start directory's drive, anything else goes below the start directory.
// Points are left to the file system.
std::wstring ResolveAgainst(const std::wstring& startDirectory, const std::wstring& path);

// One argument as the command-line splitting gives it back whole: quoted
// when it holds a space, a tab or nothing, with the backslashes before a
// quote doubled.
std::wstring QuoteArgument(const std::wstring& argument);

// The command that deletes the program's file, and its directory when
// `directory` is not empty, once the program has ended. Paths are quoted:
// short names may be switched off on a volume, and then the short form of a
// path is the long one, spaces and all. With `afterInputEnds` the command
// first waits for the end of its standard input: given a pipe whose writing
// end only the program holds, that end comes when the program has ended.
std::wstring SelfDeleteCommandLine(const std::wstring& interpreter, const std::wstring& file,
                                   const std::wstring& directory, bool afterInputEnds = false);

// "<temp>BrannicV2Package_XXXXXXXX\" and "<temp>Uninstallation_XXXXXXXX.exe":
// `tempDir` as GetTempPath gives it, with its trailing backslash.
std::wstring ExtractionDirectoryName(const std::wstring& tempDir, uint32_t number);
std::wstring UninstallCopyName(const std::wstring& tempDir, uint32_t number);
