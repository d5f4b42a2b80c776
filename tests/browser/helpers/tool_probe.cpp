// A program the browser tests run as a command, as a relay tool that
// misbehaves, and as a certutil that only records how it was started. What
// it does follows from its file name and its arguments:
//
//   certutil.exe ...       appends "PATH|COMMAND LINE" (its own path, the
//                          whole line) to the file TOOL_PROBE_LOG names;
//                          for -L it also prints a listing with the
//                          nickname, so that the step sees its work done
//   qRelay.exe -h HANDLE ...
//                          a relay tool that does what TOOL_PROBE_RELAY says:
//                          "die"      one chunk, then exit 9 without the
//                                     final count
//                          "count:C:N" the count C (hexadecimal), N bytes
//                                     of text, the final count, exit 0
//                          "handle:V" one chunk telling whether the handle
//                                     value V is open here, and what file it
//                                     is, then the final count
//   lines                  prints lines to standard output and error
//   silent                 prints nothing
//   long N                 prints a line of N letters
//   exit N                 ends with exit code N
//   handle V               appends whether the handle value V is open here
//                          to the file TOOL_PROBE_LOG names
//   startup                appends "hidden" or "shown", as it was asked to
//                          show its window, to that file
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "base/codepage.h"
#include "browser/relay_stream.h"

namespace {

constexpr int kUsageError = 64;

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
  return length && length < 1024 ? value : L"";
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool WriteAll(HANDLE to, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    if (!::WriteFile(to, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                     nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

void AppendToLog(const std::wstring& line) {
  const std::wstring log = Environment(L"TOOL_PROBE_LOG");
  if (log.empty()) return;
  HANDLE file = ::CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  (void)WriteAll(file, ToUtf8(line + L"\n"));
  ::CloseHandle(file);
}

// "open FILE" or "not open" for a handle value of this process.
std::wstring DescribeHandle(const wchar_t* value) {
  const HANDLE handle = ULongToHandle(std::wcstoul(value, nullptr, 10));
  DWORD flags = 0;
  if (!::GetHandleInformation(handle, &flags)) return L"not open";
  wchar_t path[MAX_PATH] = {};
  if (!::GetFinalPathNameByHandleW(handle, path, MAX_PATH, 0)) return L"open, not a file";
  return std::wstring(L"open ") + path;
}

int RecordAsCertutil() {
  const wchar_t* line = ::GetCommandLineW();
  AppendToLog(OwnPath() + L"|" + line);
  if (std::wcsstr(line, L" -L ")) {
    (void)WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE),
                   "\r\nCertificate Nickname            Trust Attributes\r\n\r\n"
                   "VOWSSROOT                       CT,C,C\r\n");
  }
  return 0;
}

int MisbehaveAsRelay() {
  RelayArguments arguments;
  if (!ParseRelayArguments(::GetCommandLineW(), &arguments)) return kUsageError;
  const HANDLE toSetup = ULongToHandle(arguments.handle);
  const std::wstring how = Environment(L"TOOL_PROBE_RELAY");
  std::string stream;
  if (how == L"die") {
    const std::string line = "a line before dying\r\n";
    AppendRelayChunk(line.data(), static_cast<uint32_t>(line.size()), &stream);
    (void)WriteAll(toSetup, stream);
    return 9;
  }
  if (how.compare(0, 6, L"count:") == 0) {
    wchar_t* rest = nullptr;
    const uint32_t count = std::wcstoul(how.c_str() + 6, &rest, 16);
    const size_t bytes = rest && *rest == L':' ? std::wcstoul(rest + 1, nullptr, 10) : 0;
    stream.append({static_cast<char>(count & 0xFF), static_cast<char>(count >> 8 & 0xFF),
                   static_cast<char>(count >> 16 & 0xFF), static_cast<char>(count >> 24 & 0xFF)});
    stream.append(bytes, 'A');
    AppendRelayChunk(nullptr, 0, &stream);
    // A reader that refuses the count stops reading: the write then fails,
    // which ends this program as it ends the real tool.
    return WriteAll(toSetup, stream) ? 0 : 3;
  }
  if (how.compare(0, 7, L"handle:") == 0) {
    const std::string line = ToUtf8(L"handle " + how.substr(7) + L": " +
                                    DescribeHandle(how.c_str() + 7) + L"\r\n");
    AppendRelayChunk(line.data(), static_cast<uint32_t>(line.size()), &stream);
    AppendRelayChunk(nullptr, 0, &stream);
    return WriteAll(toSetup, stream) ? 0 : 3;
  }
  return kUsageError;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring name = FileName(OwnPath());
  if (_wcsicmp(name.c_str(), L"certutil.exe") == 0) return RecordAsCertutil();
  if (_wcsicmp(name.c_str(), L"qRelay.exe") == 0) return MisbehaveAsRelay();
  if (argc < 2) return kUsageError;
  const std::wstring mode = argv[1];
  if (mode == L"lines") {
    (void)WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE),
                   "first line\r\nVOWSSROOT    CT,C,C\r\n");
    (void)WriteAll(::GetStdHandle(STD_ERROR_HANDLE), "from standard error\r\n");
    (void)WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), "last line without an end");
    return 0;
  }
  if (mode == L"silent") return 0;
  if (mode == L"long" && argc > 2) {
    (void)WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE),
                   std::string(std::wcstoul(argv[2], nullptr, 10), 'x') + "\n");
    return 0;
  }
  if (mode == L"exit" && argc > 2) return std::wcstol(argv[2], nullptr, 10);
  if (mode == L"startup") {
    STARTUPINFOW startup = {};
    ::GetStartupInfoW(&startup);
    const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_HIDE;
    AppendToLog(hidden ? L"hidden" : L"shown");
    return 0;
  }
  if (mode == L"handle" && argc > 2) {
    AppendToLog(std::wstring(L"handle ") + argv[2] + L": " + DescribeHandle(argv[2]));
    return 0;
  }
  return kUsageError;
}
