#include "actions/win/file_operations.h"

#include <windows.h>

#include <shlwapi.h>

#include <new>

#include "actions/win/process_operations.h"
#include "base/file_system.h"
#include "base/packed_files.h"
#include "base/text_buffer.h"
#include "base/version_numbers.h"
#include "base/win/file_names.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"

namespace {

constexpr size_t kShortestPath = 4;
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD AttributesOf(const wchar_t* path) { return ::GetFileAttributesW(path); }
bool Exists(const wchar_t* path) { return AttributesOf(path) != kNoAttributes; }
bool IsDirectory(DWORD attributes) {
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsEmpty(const wchar_t* text) { return !text || !*text; }

// Every deferral of this process, whoever asked for it.
volatile LONG gRestartDeferrals = 0;

// What each move left to the next restart was, for the log; the worker
// writes it while the main thread may read it. Never freed: the engine's
// clean-up while the program's statics go may still defer.
SRWLOCK gJournalLock = SRWLOCK_INIT;
std::vector<RestartDeferral>* gJournal = nullptr;

// Moves (or, without a target, deletes) at the next restart and notes it.
// The system keeps these in one registry value that it reads and writes
// again; another program scheduling at the same moment can make the call
// fail (Wine reads the grown value into a buffer of its old size), so it is
// tried a few times.
bool DeferMove(const wchar_t* path, const wchar_t* target, DWORD flags) {
  bool scheduled = false;
  for (int attempt = 0; attempt < 4 && !scheduled; ++attempt) {
    scheduled = ::MoveFileExW(path, target, MOVEFILE_DELAY_UNTIL_REBOOT | flags) != FALSE;
  }
  if (!scheduled) return false;
  ::AcquireSRWLockExclusive(&gJournalLock);
  if (!gJournal) gJournal = new (std::nothrow) std::vector<RestartDeferral>();
  if (gJournal) gJournal->push_back({path, target ? target : L""});
  ::ReleaseSRWLockExclusive(&gJournalLock);
  return true;
}

// Each way of leaving work to the next restart ends here: a file moved or
// staged now is removed then.
bool ScheduleDelete(const wchar_t* path) {
  if (!DeferMove(path, nullptr, 0)) return false;
  ::InterlockedIncrement(&gRestartDeferrals);
  return true;
}

void MarkDeferred(int* deferred) {
  if (deferred) *deferred = 1;
}

// An installed file of a higher version than the packed one stays. Files
// whose versions cannot be read are replaced.
bool InstalledIsNewer(const wchar_t* source, const wchar_t* target) {
  VersionParts packed, installed;
  if (ReadFileVersion(source, &packed) != kOk) return false;
  if (ReadFileVersion(target, &installed) != kOk) return false;
  return CompareVersions(packed, installed) < 0;
}

// The copy itself: from the package when it holds the source, else from
// the file.
ResultCode CopyBytes(const wchar_t* source, const wchar_t* target, const CPackedFiles* packed) {
  if (packed) return packed->Write(source, target);
  return ::CopyFileW(source, target, FALSE) ? kOk : LastErrorOrFailure();
}

// Clears the way for a new file: ends the program running from it and
// deletes it, or moves it out of the way until the next restart.
void RemoveTarget(const wchar_t* target, int* deferred) {
  ::SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  // Whatever stays in the way makes the copy itself fail.
  if (HasExeExtension(target)) (void)KillProcessByName(target);
  (void)DeleteFileOrDefer(target, deferred);
}

// The first free "<target>_Discard_<n>", n from 1.
ResultCode FindDiscardName(const wchar_t* target, PathBuffer* name) {
  for (int n = 1;; ++n) {
    const ResultCode formatted = name->Format(L"%ls_Discard_%d", target, n);
    if (formatted != kOk) return formatted;
    if (!Exists(name->Get())) return kOk;
  }
}

// A target that could be neither deleted nor moved away: rename it and put
// the new file in its place, or, when even the rename fails, stage the new
// file beside it and swap them at the next restart.
ResultCode ReplaceLockedTarget(const wchar_t* source, const wchar_t* target,
                               const CPackedFiles* packed) {
  PathBuffer discard;
  const ResultCode named = FindDiscardName(target, &discard);
  if (named != kOk) return named;
  if (::MoveFileW(target, discard.Get())) {
    ScheduleDelete(discard.Get());
    return CopyBytes(source, target, packed);
  }
  const ResultCode staged = CopyBytes(source, discard.Get(), packed);
  if (staged != kOk) return staged;
  if (!ScheduleDelete(target)) return LastErrorOrFailure();
  if (!DeferMove(discard.Get(), target, MOVEFILE_REPLACE_EXISTING)) return LastErrorOrFailure();
  return kOk;
}

// Where a file in use is moved before it is deleted at the next restart: the
// Windows TEMP directory on the Windows drive, else the root of its drive.
ResultCode HoldingDirectory(const wchar_t* file, PathBuffer* holding) {
  PathBuffer windowsDir;
  if (!::GetWindowsDirectoryW(windowsDir.Data(), static_cast<UINT>(windowsDir.Capacity())))
    return LastErrorOrFailure();
  if (file[0] == windowsDir.Get()[0]) return holding->Format(L"%ls\\TEMP\\", windowsDir.Get());
  wchar_t drive = file[0];
  if (file[1] != L':') {
    PathBuffer ownPath;
    ::GetModuleFileNameW(nullptr, ownPath.Data(), static_cast<DWORD>(ownPath.Capacity()));
    drive = ownPath.Get()[0];
  }
  return holding->Format(L"%lc:\\", drive);
}

ResultCode MoveAsideUntilRestart(const wchar_t* file, int* deferred) {
  PathBuffer holding;
  const ResultCode located = HoldingDirectory(file, &holding);
  if (located != kOk) return located;
  PathBuffer unique;
  if (!::GetTempFileNameW(holding.Get(), L"_@", 0, unique.Data())) return LastErrorOrFailure();
  if (!::MoveFileExW(file, unique.Get(), MOVEFILE_REPLACE_EXISTING)) {
    if (!::DeleteFileW(unique.Get())) return LastErrorOrFailure();
    if (!DeferMove(file, unique.Get(), 0)) return LastErrorOrFailure();
  }
  if (!ScheduleDelete(unique.Get())) return LastErrorOrFailure();
  MarkDeferred(deferred);
  return kOk;
}

// Clearing the attributes first costs a call per file (on Wine it writes
// the file's extended attributes), so only a file that is read-only, or
// that could not be deleted at once, has them cleared.
ResultCode DeleteFileWithAttributes(const wchar_t* file, DWORD attributes, int* deferred) {
  bool cleared = false;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
    cleared = true;
  }
  if (::DeleteFileW(file)) return kOk;
  if (!cleared) {
    ::SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
    if (::DeleteFileW(file)) return kOk;
  }
  return MoveAsideUntilRestart(file, deferred);
}

// Removes an empty directory, clearing its attributes only when that is
// needed.
bool RemoveEmptyDirectory(const wchar_t* directory) {
  if (::RemoveDirectoryW(directory)) return true;
  ::SetFileAttributesW(directory, FILE_ATTRIBUTE_NORMAL);
  return ::RemoveDirectoryW(directory) != FALSE;
}

// Deletes the entries of a directory. The failures of single entries are
// left to the removal of the directory itself, except an entry whose path
// does not fit: it is neither deleted nor seen again, so it is reported.
ResultCode DeleteEntries(const wchar_t* directory, int* deferred) {
  PathBuffer pattern;
  ResultCode result = pattern.Format(L"%ls\\*", directory);
  if (result != kOk) return result;
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW(pattern.Get(), &entry));
  if (!find) return LastErrorOrFailure();
  do {
    if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
    PathBuffer child;
    if (child.Format(L"%ls\\%ls", directory, entry.cFileName) != kOk) {
      result = kErrBufferTooSmall;
      continue;
    }
    int childDeferred = 0;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (DeleteDirectoryTree(child.Get(), &childDeferred) == kErrBufferTooSmall)
        result = kErrBufferTooSmall;
    } else {
      (void)DeleteFileWithAttributes(child.Get(), entry.dwFileAttributes, &childDeferred);
    }
    if (childDeferred) MarkDeferred(deferred);
  } while (::FindNextFileW(find.Get(), &entry));
  return result;
}

ResultCode CopyEntry(const std::wstring& source, const std::wstring& target, bool isDirectory,
                     CPackedFiles* packed) {
  if (source.size() >= kPathChars || target.size() >= kPathChars) return kErrBufferTooSmall;
  if (!isDirectory) return CopyFileReplacing(source.c_str(), target.c_str(), false, nullptr, packed);
  const ResultCode created = CreateDirectoryChain(target.c_str());
  if (created != kOk) return created;
  return CopyDirectoryTree(source.c_str(), target.c_str(), packed);
}

// A directory the package holds: its entries as the package lists them.
ResultCode CopyPackedDirectory(const std::wstring& sourceDir, const std::wstring& targetDir,
                               CPackedFiles* packed) {
  std::vector<CPackedFiles::Child> children;
  const ResultCode listed = packed->List(sourceDir.c_str(), &children);
  if (listed != kOk) return listed;
  for (const CPackedFiles::Child& child : children) {
    const ResultCode copied = CopyEntry(sourceDir + child.name, targetDir + child.name,
                                        child.isDirectory, packed);
    if (copied != kOk) return copied;
  }
  return kOk;
}

}  // namespace

ResultCode CopyFileReplacing(const wchar_t* source, const wchar_t* target, bool compareVersions,
                             int* deferred, CPackedFiles* packed) {
  if (IsEmpty(source) || IsEmpty(target)) return kErrInvalidArg;
  if (packed && packed->Find(source) != CPackedFiles::Kind::kFile) packed = nullptr;
  const DWORD sourceAttributes = packed ? FILE_ATTRIBUTE_NORMAL : AttributesOf(source);
  if (sourceAttributes == kNoAttributes) return kWinErrFileNotFound;
  const DWORD targetAttributes = AttributesOf(target);
  if (IsDirectory(sourceAttributes) || IsDirectory(targetAttributes)) return kErrInvalidArg;

  if (targetAttributes != kNoAttributes) {
    if (compareVersions) {
      // The versions are read from files: the packed one is written out.
      if (packed) {
        const ResultCode extracted = packed->Extract(source);
        if (extracted != kOk) return extracted;
        packed = nullptr;
      }
      if (InstalledIsNewer(source, target)) return kOk;
    }
    RemoveTarget(target, deferred);
    if (Exists(target)) return ReplaceLockedTarget(source, target, packed);
  }
  return CopyBytes(source, target, packed);
}

ResultCode CopyDirectoryTree(const wchar_t* source, const wchar_t* target, CPackedFiles* packed) {
  if (IsEmpty(source) || IsEmpty(target)) return kErrInvalidArg;
  const std::wstring sourceDir = NormalizeDirPath(source);
  const std::wstring targetDir = NormalizeDirPath(target);
  if (packed && packed->Find(source) == CPackedFiles::Kind::kDirectory) {
    return CopyPackedDirectory(sourceDir, targetDir, packed);
  }
  const DWORD attributes = AttributesOf(source);
  if (attributes == kNoAttributes) return kWinErrFileNotFound;
  if (!IsDirectory(attributes)) return kErrInvalidArg;

  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW((sourceDir + L"*").c_str(), &entry));
  if (!find) return LastErrorOrFailure();
  do {
    if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
    const ResultCode copied = CopyEntry(sourceDir + entry.cFileName, targetDir + entry.cFileName,
                                        entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, nullptr);
    if (copied != kOk) return copied;
  } while (::FindNextFileW(find.Get(), &entry));
  return kOk;
}

std::wstring NormalizeDirPath(const wchar_t* path) {
  std::wstring appended = path ? path : L"";
  appended += L'\\';
  std::wstring result;
  for (size_t i = 0; i < appended.size(); ++i) {
    wchar_t c = appended[i];
    if (c == L'\\' && i + 1 < appended.size() && appended[i + 1] == L'\\') ++i;
    result += c == L'/' ? L'\\' : c;
  }
  return result;
}

ResultCode ReadFileVersion(const wchar_t* file, VersionParts* parts) {
  if (IsEmpty(file) || !parts) return kErrInvalidArg;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return LastErrorOrFailure();
  ScopedHeapBlock<void> info = AllocateHeapBlock<void>(size);
  if (!info) return kErrNoMemory;
  if (!::GetFileVersionInfoW(file, 0, size, info.Get())) return LastErrorOrFailure();

  WORD language = 0x0409, codePage = 0x04B0;
  void* translation = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(info.Get(), L"\\VarFileInfo\\Translation", &translation, &length)) {
    if (length >= 2 * sizeof(WORD)) {
      language = static_cast<WORD*>(translation)[0];
      codePage = static_cast<WORD*>(translation)[1];
    }
  } else if (::GetLastError() != ERROR_RESOURCE_TYPE_NOT_FOUND) {
    return LastErrorOrFailure();
  }

  wchar_t query[64];
  (void)BoundedFormat(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", language, codePage);
  void* text = nullptr;
  if (!::VerQueryValueW(info.Get(), query, &text, &length) || length == 0 || !text)
    return LastErrorOrFailure();
  return ParseVersionParts(static_cast<const wchar_t*>(text), parts) == 0 ? kOk : kErrBadData;
}

ResultCode DeleteFileOrDefer(const wchar_t* file, int* deferred) {
  if (!file || wcslen(file) < kShortestPath) return kErrInvalidArg;
  const DWORD attributes = AttributesOf(file);
  if (attributes == kNoAttributes) return kOk;
  if (IsDirectory(attributes)) return kErrInvalidArg;
  return DeleteFileWithAttributes(file, attributes, deferred);
}

ResultCode DeleteDirectoryTree(const wchar_t* directory, int* deferred) {
  if (IsEmpty(directory)) return kOk;
  const DWORD attributes = AttributesOf(directory);
  if (attributes == kNoAttributes) return kOk;
  ResultCode result = kOk;
  if (IsDirectory(attributes)) result = DeleteEntries(directory, deferred);
  if (RemoveEmptyDirectory(directory)) return result;
  if (!ScheduleDelete(directory)) return LastErrorOrFailure();
  MarkDeferred(deferred);
  return result;
}

size_t RestartDeferralsSince(size_t from, std::vector<RestartDeferral>* out) {
  ::AcquireSRWLockShared(&gJournalLock);
  const size_t count = gJournal ? gJournal->size() : 0;
  for (size_t i = from; out && i < count; ++i) out->push_back((*gJournal)[i]);
  ::ReleaseSRWLockShared(&gJournalLock);
  return count;
}

uint32_t RestartDeferralCount() {
  return static_cast<uint32_t>(::InterlockedCompareExchange(&gRestartDeferrals, 0, 0));
}
