// What the Windows tests of the browser integration share: the helper
// programs and certificates built beside them, directories of tools, and
// reading Firefox-like databases with the host's NSS certutil.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace browser_test {

// A file of helpers/ beside the test program: certutil.exe (the stand-in
// for the host's certutil), tool_probe.exe, qRelay.exe, root_A.cer and
// root_B.cer (two root certificates).
std::wstring HelperPath(const wchar_t* name);

std::wstring ProgramPath();
bool Exists(const std::wstring& path);
std::wstring CurrentDirectory();
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// A scratch directory that files are copied into, as the package's
// certificate directory holds its tools.
class CToolDirectory {
 public:
  explicit CToolDirectory(const char* prefix = "tools");
  // Copies `source` into the directory as `name`.
  bool Add(const wchar_t* name, const std::wstring& source);
  const std::wstring& Path() const { return path_; }
  std::wstring PathOf(const wchar_t* name) const { return path_ + L"\\" + name; }

 private:
  test_env::ScratchDir scratch_;
  std::wstring path_;
};

// Sets an environment variable for this process and the programs it
// starts, and takes it back when the object goes.
class CEnvironmentVariable {
 public:
  CEnvironmentVariable(const wchar_t* name, const std::wstring& value);
  ~CEnvironmentVariable();
  CEnvironmentVariable(const CEnvironmentVariable&) = delete;
  CEnvironmentVariable& operator=(const CEnvironmentVariable&) = delete;

 private:
  std::wstring name_;
};

// Starts `commandLine` with `program`, its output on a pipe read to the
// end; false when it cannot be started. `exitCode` is its exit code.
bool Capture(const std::wstring& program, const std::wstring& commandLine, std::string* output,
             DWORD* exitCode);

// The lines a recording certutil (tool_probe.exe as certutil.exe) appended
// to `log`: "PATH|COMMAND LINE".
std::vector<std::wstring> LogLines(const std::wstring& log);

// The host's NSS certutil through the stand-in. `database` is a profile
// directory; with `sql` the SQLite database (cert9.db) is meant, without it
// the older one (cert8.db).
bool CreateDatabase(const std::wstring& database, bool sql);
// The trust of each certificate the database lists under "VOWSSROOT".
std::vector<std::string> ListedTrust(const std::wstring& database, bool sql);
// The certificate listed under "VOWSSROOT", as DER.
std::string ListedCertificate(const std::wstring& database, bool sql);

// Expects both databases of `profile` to list one certificate under
// "VOWSSROOT", the helper certificate `certificate`, trusted "CT,C,C" (a
// root, as setup puts it there).
void ExpectOnlyTrustedRoot(const std::wstring& profile, const wchar_t* certificate);

// A profile list naming one relative profile, as Firefox writes it.
std::string ProfilesIni(const std::string& path, bool isRelative = true);

// A Firefox profile of the current user, with both databases, named first
// in the user's profile list; the Firefox folder goes again afterwards.
// Tests that make one share the user's application data folder: they run
// one at a time.
class CUsersFirefoxProfile {
 public:
  CUsersFirefoxProfile();
  ~CUsersFirefoxProfile();
  CUsersFirefoxProfile(const CUsersFirefoxProfile&) = delete;
  CUsersFirefoxProfile& operator=(const CUsersFirefoxProfile&) = delete;

  // False when a Firefox folder existed already (not ours to change) or
  // the profile could not be made.
  bool IsReady() const { return ready_; }
  const std::wstring& Path() const { return profile_; }

 private:
  std::wstring mozilla_;
  std::wstring profile_;
  bool ready_ = false;
};

}  // namespace browser_test
