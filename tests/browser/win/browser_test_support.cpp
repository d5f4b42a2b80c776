#include "browser_test_support.h"

#include <fstream>
#include <sstream>

#include "base/codepage.h"
#include "base/win/scoped_handle.h"

#include <gtest/gtest.h>

namespace browser_test {

namespace {

std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

}  // namespace

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::wstring HelperPath(const wchar_t* name) {
  return DirectoryOf(ProgramPath()) + L"\\helpers\\" + name;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring CurrentDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, path);
  return path;
}

std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.good();
}

CToolDirectory::CToolDirectory(const char* prefix)
    : scratch_(prefix), path_(scratch_.Path().wstring()) {}

bool CToolDirectory::Add(const wchar_t* name, const std::wstring& source) {
  return ::CopyFileW(source.c_str(), PathOf(name).c_str(), FALSE) != FALSE;
}

CEnvironmentVariable::CEnvironmentVariable(const wchar_t* name, const std::wstring& value)
    : name_(name) {
  ::SetEnvironmentVariableW(name, value.c_str());
}

CEnvironmentVariable::~CEnvironmentVariable() { ::SetEnvironmentVariableW(name_.c_str(), nullptr); }

bool Capture(const std::wstring& program, const std::wstring& commandLine, std::string* output,
             DWORD* exitCode) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  ScopedHandle readEnd, writeEnd;
  if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0)) return false;
  ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION started = {};
  std::wstring line = commandLine;
  if (!::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ScopedHandle process(started.hProcess), thread(started.hThread);
  writeEnd.Reset();
  output->clear();
  char piece[4096];
  DWORD read = 0;
  while (::ReadFile(readEnd.Get(), piece, sizeof piece, &read, nullptr) && read > 0) {
    output->append(piece, read);
  }
  ::WaitForSingleObject(process.Get(), INFINITE);
  return ::GetExitCodeProcess(process.Get(), exitCode) != FALSE;
}

std::vector<std::wstring> LogLines(const std::wstring& log) {
  std::vector<std::wstring> lines;
  std::istringstream text(ReadFileBytes(log));
  for (std::string line; std::getline(text, line);) lines.push_back(FromUtf8(line));
  return lines;
}

namespace {

std::wstring DatabaseArgument(const std::wstring& database, bool sql) {
  return L"\"" + std::wstring(sql ? L"sql:" : L"") + database + L"\"";
}

bool RunCertutil(const std::wstring& arguments, std::string* output) {
  DWORD exitCode = 1;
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
    if (line.compare(0, 10, "VOWSSROOT ") != 0) continue;
    std::istringstream words(line);
    std::string nickname, attributes;
    words >> nickname >> attributes;
    trust.push_back(attributes);
  }
  return trust;
}

std::string ListedCertificate(const std::wstring& database, bool sql) {
  std::string der;
  if (!RunCertutil(L"-L -n VOWSSROOT -r -d " + DatabaseArgument(database, sql), &der)) return "";
  return der;
}

std::string ProfilesIni(const std::string& path, bool isRelative) {
  return "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=" +
         std::string(isRelative ? "1" : "0") + "\r\nPath=" + path + "\r\nDefault=1\r\n";
}

}  // namespace browser_test
