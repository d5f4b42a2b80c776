// certutil.exe for the tests under Wine: hands its work to the host's real
// NSS certutil (Debian's libnss3-tools), so that the tests see what real
// NSS makes of setup's command lines and of Firefox-like databases.
//
// Wine starts a Linux program from a Windows one without a process handle
// or exit code, and passes it only standard input and output, and only
// handles that have a Unix file descriptor, which Wine's pipes have not. So
// /bin/sh runs certutil with its output on a loopback socket that this
// program reads to the end, and certutil's exit code comes after it as
// "\nrc=N\n". This program prints the rest and ends with that code.
//
// The values of -d (after "sql:") and of -i become host paths; every other
// argument passes unchanged. A database without "sql:" is the older one
// (cert8.db), as the certutil shipped with the product opens a bare path.
//
// NSS asks for a password on the terminal (/dev/tty), and where it has none
// it asks again at once, for ever: "-N -d sql:DIR" on a directory holding
// only the older files spins so. The host's certutil therefore runs with no
// terminal (its own session) and no input, is stopped after a time limit,
// and has SIGPIPE back (Wine ignores it, and the shell inherits that), so it
// also dies when nobody reads its output any more. This program reads the
// socket to its end, so its own end means the host's certutil has ended.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_functions.h"

namespace {

constexpr int kExitNoAnswer = 127;  // the host's certutil gave no exit code
// The host's certutil ran out of time; timeout(1) answers 124 when its
// TERM ended the command and 137 when the later KILL had to.
constexpr int kExitTimedOut = 124;
constexpr int kExitKilled = 137;
constexpr unsigned kDefaultLimitSeconds = 60;
// Tests of the limit itself set a shorter one.
constexpr wchar_t kLimitVariable[] = L"SETUP_CERTUTIL_STANDIN_LIMIT";
constexpr wchar_t kShell[] = L"Z:\\bin\\sh";
constexpr wchar_t kHostCertutil[] = L"/usr/bin/certutil";

struct SocketTraits {
  using Type = SOCKET;
  static Type Invalid() { return INVALID_SOCKET; }
  static void Close(Type s) { ::closesocket(s); }
};
using ScopedSocket = ScopedResource<SocketTraits>;

// The host's name for a Windows path, or the path itself when Wine cannot
// tell (its directory does not exist).
std::wstring HostPath(const std::wstring& path) {
  if (path.empty()) return path;
  wchar_t full[4096] = {};
  const DWORD length = ::GetFullPathNameW(path.c_str(), 4096, full, nullptr);
  if (length == 0 || length >= 4096) return path;
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  const auto unixFileName =
      LookUpSystemFunction<UnixFileName>(L"kernel32", "wine_get_unix_file_name");
  if (!unixFileName) return path;
  char* host = unixFileName(full);
  if (!host) return path;
  const std::wstring wide = FromUtf8(host);
  ::HeapFree(::GetProcessHeap(), 0, host);
  return wide.empty() ? path : wide;
}

// Quotes an argument so that the command line splits back into it.
void AppendQuoted(const std::wstring& argument, std::wstring* line) {
  line->push_back(L' ');
  line->push_back(L'"');
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line->append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(backslashes * 2, L'\\');
  line->push_back(L'"');
}

// The arguments as the host's certutil gets them; `legacyDatabase` tells
// whether a database was named without "sql:".
std::vector<std::wstring> HostArguments(int count, wchar_t** arguments, bool* legacyDatabase) {
  std::vector<std::wstring> host;
  for (int i = 1; i < count; ++i) {
    std::wstring argument = arguments[i];
    host.push_back(argument);
    if (i + 1 >= count) continue;
    if (argument == L"-i") {
      host.push_back(HostPath(arguments[++i]));
    } else if (argument == L"-d") {
      const std::wstring database = arguments[++i];
      if (database.compare(0, 4, L"sql:") == 0) {
        host.push_back(L"sql:" + HostPath(database.substr(4)));
      } else {
        *legacyDatabase = true;
        host.push_back(HostPath(database));
      }
    }
  }
  return host;
}

// A connected pair of loopback sockets: `reader` stays here, `writer` goes
// to the Linux program. False when the peer is not our own connection.
bool ConnectedPair(ScopedSocket* reader, ScopedSocket* writer) {
  ScopedSocket listener(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (!listener || ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) ||
      ::listen(listener.Get(), 1) ||
      ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length)) {
    return false;
  }
  reader->Reset(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0));
  if (!*reader ||
      ::connect(reader->Get(), reinterpret_cast<sockaddr*>(&address), sizeof address)) {
    return false;
  }
  sockaddr_in peer = {}, own = {};
  int peerLength = sizeof peer, ownLength = sizeof own;
  writer->Reset(::accept(listener.Get(), reinterpret_cast<sockaddr*>(&peer), &peerLength));
  return *writer && !::getsockname(reader->Get(), reinterpret_cast<sockaddr*>(&own), &ownLength) &&
         peer.sin_port == own.sin_port;
}

bool WriteAll(HANDLE to, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    DWORD written = 0;
    if (!::WriteFile(to, data + done, static_cast<DWORD>(size - done), &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

unsigned LimitSeconds() {
  wchar_t text[16] = {};
  const DWORD length = ::GetEnvironmentVariableW(kLimitVariable, text, 16);
  if (length == 0 || length >= 16) return kDefaultLimitSeconds;
  const unsigned long seconds = std::wcstoul(text, nullptr, 10);
  return seconds >= 1 && seconds <= 3600 ? static_cast<unsigned>(seconds) : kDefaultLimitSeconds;
}

int Run() {
  int count = 0;
  ScopedLocalBlock argumentsBlock(::CommandLineToArgvW(::GetCommandLineW(), &count));
  wchar_t** arguments = static_cast<wchar_t**>(argumentsBlock.Get());
  if (!arguments) return kExitNoAnswer;
  bool legacyDatabase = false;
  const std::vector<std::wstring> host = HostArguments(count, arguments, &legacyDatabase);

  const unsigned limit = LimitSeconds();
  std::wstring script = L"exec </dev/null; ";
  if (legacyDatabase) script += L"export NSS_DEFAULT_DB_TYPE=dbm; ";
  // The code goes on a line of its own even after output without a line
  // end (-r prints DER).
  script += L"setsid -w timeout -k 5 " + std::to_wstring(limit) +
            L" env --default-signal=PIPE " + kHostCertutil +
            L" \"$@\" 2>&1; printf '\\nrc=%d\\n' $?";
  std::wstring line = L"sh -c";
  AppendQuoted(script, &line);
  AppendQuoted(L"certutil", &line);  // $0
  for (const std::wstring& argument : host) AppendQuoted(argument, &line);

  WSADATA winsock = {};
  if (::WSAStartup(MAKEWORD(2, 2), &winsock)) return kExitNoAnswer;
  ScopedSocket reader, writer;
  if (!ConnectedPair(&reader, &writer)) return kExitNoAnswer;
  ::SetHandleInformation(reinterpret_cast<HANDLE>(writer.Get()), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = reinterpret_cast<HANDLE>(writer.Get());
  startup.hStdError = reinterpret_cast<HANDLE>(writer.Get());
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(kShell, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
    return kExitNoAnswer;
  }
  ScopedHandle process(started.hProcess), thread(started.hThread);  // none for a Linux program
  writer.Reset();  // the socket ends when the shell does

  // certutil prints a few lines; a flood means it is stuck in a loop. Past
  // the cut only the stream's end, which carries the code, is kept.
  constexpr size_t kMostOutput = 1 << 20;
  constexpr size_t kTail = 64;
  std::string output, tail;
  bool cut = false;
  char piece[4096];
  for (int read; (read = ::recv(reader.Get(), piece, sizeof piece, 0)) > 0;) {
    if (!cut) {
      output.append(piece, static_cast<size_t>(read));
      if (output.size() > kMostOutput) {
        tail = output.substr(output.size() - kTail);
        output.resize(2000);
        output += "\n[certutil stand-in: output cut, more than a megabyte]\n";
        cut = true;
      }
      continue;
    }
    tail.append(piece, static_cast<size_t>(read));
    if (tail.size() > kTail) tail.erase(0, tail.size() - kTail);
  }
  std::string& ending = cut ? tail : output;
  int exitCode = kExitNoAnswer;
  const size_t last = ending.rfind("\nrc=");
  if (last != std::string::npos) {
    exitCode = std::atoi(ending.c_str() + last + 4);
    ending.resize(last);
  }
  if (cut && exitCode == 0) exitCode = kExitNoAnswer;
  if (exitCode == kExitTimedOut || exitCode == kExitKilled) {
    output += "\n[certutil stand-in: the host's certutil was stopped after " +
              std::to_string(limit) + " s]\n";
    exitCode = kExitTimedOut;
  }
  (void)WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), output.data(), output.size());
  return exitCode;
}

}  // namespace

int wmain() { return Run(); }
