/*
 * Shared Windows test helpers: paths beside the test program, whole-file reads and writes, a
 * copied-tools directory, a scoped environment variable, and running a program with its output
 * captured through a pipe. Capture feeds RunCertutil, which creates NSS databases and reads back
 * the VOWSSROOT entry for ListedTrust, ListedCertificate and ExpectOnlyTrustedRoot.
 * CUsersFirefoxProfile builds a profile in the user's real application data folder only when no
 * Mozilla folder exists there, and deletes that folder again on destruction.
 */
#include "browser_test_support.h"

#include <fstream>
#include <sstream>

#include <shlobj.h>

#include "actions/win/file_operations.h"
#include "base/codepage.h"
#include "base/file_system.h"
#include "base/win/scoped_handle.h"

#include <gtest/gtest.h>

namespace browser_test {

namespace {

// With no backslash, rfind gives npos and the whole path is returned.
std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

}  // namespace

std::wstring ProgramPath() {
  // A path longer than MAX_PATH comes back truncated.
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::wstring HelperPath(const wchar_t* name) {
  return DirectoryOf(ProgramPath()) + L"\\helpers\\" + name;
}

bool Exists(const std::wstring& path) {
  // Also true for directories.
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring CurrentDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, path);
  return path;
}

// A file that cannot be opened gives an empty string.
std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  // trunc replaces any earlier contents; good() turns false if the open or the write failed.
  std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.good();
}

CToolDirectory::CToolDirectory(const char* prefix)
    : scratch_(prefix), path_(scratch_.Path().wstring()) {}

bool CToolDirectory::Add(const wchar_t* name, const std::wstring& source) {
  // FALSE for bFailIfExists overwrites a file already there under that name.
  return ::CopyFileW(source.c_str(), PathOf(name).c_str(), FALSE) != FALSE;
}

CEnvironmentVariable::CEnvironmentVariable(const wchar_t* name, const std::wstring& value)
    : name_(name) {
  ::SetEnvironmentVariableW(name, value.c_str());
}

// Passing null deletes the variable; any earlier value is not restored.
CEnvironmentVariable::~CEnvironmentVariable() { ::SetEnvironmentVariableW(name_.c_str(), nullptr); }

bool Capture(const std::wstring& program, const std::wstring& commandLine, std::string* output,
             DWORD* exitCode) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  ScopedHandle readEnd, writeEnd;
  // Both ends start inheritable so the child gets the write end; the read end is then made
  // non-inheritable so the child does not hold it.
  if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0)) return false;
  ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION started = {};
  // CreateProcessW may write into its command line buffer, so it gets a modifiable copy.
  std::wstring line = commandLine;
  if (!::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ScopedHandle process(started.hProcess), thread(started.hThread);
  // While this process holds a write end, ReadFile would never see the pipe's end.
  writeEnd.Reset();
  output->clear();
  char piece[4096];
  DWORD read = 0;
  // Reading stops when ReadFile fails, which happens once every writer has closed, or when it
  // reads 0 bytes.
  while (::ReadFile(readEnd.Get(), piece, sizeof piece, &read, nullptr) && read > 0) {
    output->append(piece, read);
  }
  ::WaitForSingleObject(process.Get(), INFINITE);
  return ::GetExitCodeProcess(process.Get(), exitCode) != FALSE;
}

std::vector<std::wstring> LogLines(const std::wstring& log) {
  std::vector<std::wstring> lines;
  std::istringstream text(ReadFileBytes(log));
  // getline splits on '\n' only, so a "\r" stays at the end of each line.
  for (std::string line; std::getline(text, line);) lines.push_back(FromUtf8(line));
  return lines;
}

namespace {

std::wstring DatabaseArgument(const std::wstring& database, bool sql) {
  // Quoting keeps a path with spaces as one argument, and "sql:" selects the SQLite database.
  return L"\"" + std::wstring(sql ? L"sql:" : L"") + database + L"\"";
}

bool RunCertutil(const std::wstring& arguments, std::string* output) {
  DWORD exitCode = 1;
  // The command line repeats the program name as its first word.
  if (!Capture(HelperPath(L"certutil.exe"), L"certutil.exe " + arguments, output, &exitCode)) {
    ADD_FAILURE() << "the certutil stand-in did not start";
    return false;
  }
  if (exitCode != 0) {
    ADD_FAILURE() << "certutil " << ToUtf8(arguments) << " ended with " << exitCode << ": "
                  << *output;
  }
  return exitCode == 0;
}

}  // namespace

bool CreateDatabase(const std::wstring& database, bool sql) {
  std::string output;
  return RunCertutil(L"-N -d " + DatabaseArgument(database, sql) + L" --empty-password", &output);
}

std::vector<std::string> ListedTrust(const std::wstring& database, bool sql) {
  std::string output;
  std::vector<std::string> trust;
  if (!RunCertutil(L"-L -d " + DatabaseArgument(database, sql), &output)) return trust;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The trailing space keeps longer nicknames that merely begin with VOWSSROOT out.
    if (line.compare(0, 10, "VOWSSROOT ") != 0) continue;
    std::istringstream words(line);
    std::string nickname, attributes;
    // The second word is the trust: "VOWSSROOT    CT,C,C" gives "CT,C,C".
    words >> nickname >> attributes;
    trust.push_back(attributes);
  }
  return trust;
}

std::string ListedCertificate(const std::wstring& database, bool sql) {
  std::string der;
  // -r asks for the raw certificate; on any failure the result is empty.
  if (!RunCertutil(L"-L -n VOWSSROOT -r -d " + DatabaseArgument(database, sql), &der)) return "";
  return der;
}

void ExpectOnlyTrustedRoot(const std::wstring& profile, const wchar_t* certificate) {
  for (bool sql : {false, true}) {
    SCOPED_TRACE(sql ? "cert9.db" : "cert8.db");
    EXPECT_EQ(std::vector<std::string>{"CT,C,C"}, ListedTrust(profile, sql));
    // Comparing with == keeps the binary certificate out of failure messages.
    EXPECT_TRUE(ReadFileBytes(HelperPath(certificate)) == ListedCertificate(profile, sql));
  }
}

std::string ProfilesIni(const std::string& path, bool isRelative) {
  return "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=" +
         std::string(isRelative ? "1" : "0") + "\r\nPath=" + path + "\r\nDefault=1\r\n";
}

CUsersFirefoxProfile::CUsersFirefoxProfile() {
  wchar_t appData[MAX_PATH] = {};
  // On failure mozilla_ stays empty, so the destructor deletes nothing and ready_ stays false.
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) {
    return;
  }
  mozilla_ = std::wstring(appData) + L"\\Mozilla";
  if (Exists(mozilla_)) {
    mozilla_.clear();  // not ours to change
    return;
  }
  profile_ = mozilla_ + L"\\Firefox\\Profiles\\worker.default";
  // The && chain stops at the first failure, but mozilla_ is already set, so the destructor still
  // removes a half-made folder.
  ready_ = CreateDirectoryChain(profile_.c_str()) == kOk &&
           WriteFileBytes(mozilla_ + L"\\Firefox\\profiles.ini",
                          ProfilesIni("Profiles/worker.default")) &&
           CreateDatabase(profile_, true) && CreateDatabase(profile_, false);
}

CUsersFirefoxProfile::~CUsersFirefoxProfile() {
  // Deletes the whole Mozilla folder; the result is ignored.
  if (!mozilla_.empty()) (void)DeleteDirectoryTree(mozilla_.c_str());
}

}  // namespace browser_test
