// What the Windows action tests share: a private temporary directory, the
// helper programs of helpers/, and ways to wait for what they do.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "scratch_dir.h"

namespace action_test {

// A name no other test program uses: prefix, process id and a counter.
std::wstring UniqueName(const wchar_t* prefix);

// The full path of a helper built beside the tests ("action_probe.exe", ...).
std::wstring HelperPath(const wchar_t* fileName);

// The scratch directory with its path as wide text, as Win32 calls take it.
class TempDir : public test_env::ScratchDir {
 public:
  TempDir();
  // Deletes as the file actions do, so that read-only files go too.
  ~TempDir();

  const std::wstring& Path() const { return path_; }
  // Path() + "\" + relative.
  std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }

 private:
  std::wstring path_;
};

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// Empty when the file cannot be read.
std::string ReadFileBytes(const std::wstring& path);
// A file the helper wrote as UTF-16 text.
std::wstring ReadWideText(const std::wstring& path);
bool CopyTo(const std::wstring& source, const std::wstring& target);

// An unnamed-by-others manual-reset event, created unset.
class NamedEvent {
 public:
  NamedEvent();
  const std::wstring& Name() const { return name_; }
  HANDLE Get() const { return event_.Get(); }
  bool WaitSet(DWORD milliseconds) const;

 private:
  std::wstring name_;
  ScopedHandle event_;
};

// A running copy of action_probe.exe. Ended when the object goes away.
class Probe {
 public:
  Probe() = default;
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Starts `program` with `arguments` (the events' names included) and, when
  // `ready` is given, waits until the probe signals it. False when the start
  // or the wait failed.
  bool Start(const std::wstring& program, const std::wstring& arguments,
             const NamedEvent* ready);
  // Starts the probe in "wait" mode and waits until it runs.
  bool StartWaiting(const std::wstring& program);

  uint32_t Id() const { return id_; }
  bool HasEnded(DWORD milliseconds) const;
  // Meaningful once HasEnded.
  DWORD ExitCode() const;

 private:
  ScopedHandle process_;
  uint32_t id_ = 0;
};

// Whether the calling thread's WOW64 file-system redirection is off, as
// file operations see it: only then does "System32" reach the 64-bit system
// directory. Always false on 32-bit Windows.
bool FileSystemRedirectionIsOff();

// The entries of PendingFileRenameOperations.
std::vector<std::wstring> PendingRenames();
// True when some entry ends with `path` (entries carry an NT prefix).
bool IsPendingRename(const std::wstring& path);

// Waits until the test COM servers have recorded `what` for `server`.
bool WaitForRegistration(const std::wstring& server, const std::wstring& what);
// Waits until anything is recorded for `server` and answers it (empty when
// nothing came).
std::wstring WaitForAnyRecord(const std::wstring& server);

// How long a test waits for anything another process does.
constexpr DWORD kPatience = 60000;

}  // namespace action_test
