// Copying and deleting files and directories, replacing or removing files
// that are in use: those are moved aside and dealt with at the next restart
// of Windows. `deferred` (optional) is set to 1 when some of the work was
// left to the next restart and is otherwise left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "base/setup_context.h"

class CPackedFiles;

// Copies `source` onto `target`. An existing target is cleared of its
// attributes, its program ended when it is a running .exe, and deleted or
// moved aside; with `compareVersions` a target of higher version is kept.
// 0, kWinErrFileNotFound for a missing source, kErrInvalidArg, or a system
// error. A source that `packed` holds is written straight from the package.
[[nodiscard]] ResultCode CopyFileReplacing(const wchar_t* source, const wchar_t* target,
                                           bool compareVersions, int* deferred = nullptr,
                                           CPackedFiles* packed = nullptr);

// Copies the contents of `source` into `target`, subdirectories included.
// The first failure ends the copy; what was copied stays. A directory that
// `packed` holds is copied from the package.
[[nodiscard]] ResultCode CopyDirectoryTree(const wchar_t* source, const wchar_t* target,
                                           CPackedFiles* packed = nullptr);

// The path with one final backslash, doubled backslashes made single and
// "/" turned into "\".
std::wstring NormalizeDirPath(const wchar_t* path);

// The "FileVersion" string of the file's version resource, as four parts.
// 0, kErrInvalidArg, kErrBadData for a text that is not a version, or a
// system error (a file without version information).
[[nodiscard]] ResultCode ReadFileVersion(const wchar_t* file, VersionParts* parts);

// Deletes a file, or moves it out of the way and deletes it at the next
// restart. A missing file is 0; a directory is kErrInvalidArg.
[[nodiscard]] ResultCode DeleteFileOrDefer(const wchar_t* file, int* deferred = nullptr);

// Deletes a directory and everything in it, deferring what is in use. Only
// the failure to remove the directory itself is reported, and
// kErrBufferTooSmall when something below it has a path too long to be
// deleted.
[[nodiscard]] ResultCode DeleteDirectoryTree(const wchar_t* directory, int* deferred = nullptr);

// How many deletions or replacements the operations above have left to the
// next restart in this process so far. A caller that wants to know whether
// some work of its own was deferred compares two readings.
uint32_t RestartDeferralCount();

// One move left to the next restart: `target` empty for a deletion.
struct RestartDeferral {
  std::wstring path;
  std::wstring target;
};
// Appends the moves left to the next restart in this process from the
// `from`-th on to `out`, and answers how many there are in all.
size_t RestartDeferralsSince(size_t from, std::vector<RestartDeferral>* out);
