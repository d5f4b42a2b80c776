// qRelay.exe: runs a command for setup and sends what the command prints
// back over a pipe handle that setup lets it inherit.
//
//   qRelay.exe -h HANDLE COMMAND...
//
// The command's standard output and standard error go to setup as relay
// chunks, one per line (src/browser/relay_stream.h), and a count of 0 ends
// the stream. Exit codes: 0 when the command ran (whatever it answered
// itself), 1 for a command line that is not of that form, 2 when the
// command cannot be started, 3 when the pipe to setup broke.
#include <windows.h>

#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "browser/relay_stream.h"
#include "base/win/handle_inheritance.h"

namespace {

constexpr int kExitRan = 0;
constexpr int kExitUsage = 1;
constexpr int kExitCannotStart = 2;
constexpr int kExitBrokenPipe = 3;

// Sends chunks to setup; false once the pipe is broken.
class CChunkWriter {
 public:
  explicit CChunkWriter(HANDLE pipe) : pipe_(pipe) {}

  bool Send(const std::vector<std::string>& chunks) {
    std::string stream;
    for (const std::string& chunk : chunks) {
      AppendRelayChunk(chunk.data(), static_cast<uint32_t>(chunk.size()), &stream);
    }
    return Write(stream);
  }
  bool End() {
    std::string stream;
    AppendRelayChunk(nullptr, 0, &stream);
    return Write(stream);
  }

 private:
  bool Write(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      DWORD written = 0;
      if (!::WriteFile(pipe_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  HANDLE pipe_;
};

void ShowUsage() {
  static const char kUsage[] = "usage: qRelay.exe -h HANDLE COMMAND...\n";
  DWORD written = 0;
  (void)::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kUsage, sizeof kUsage - 1, &written, nullptr);
}

int Relay() {
  RelayArguments arguments;
  if (!ParseRelayArguments(::GetCommandLineW(), &arguments)) {
    ShowUsage();
    return kExitUsage;
  }
  const HANDLE toSetup = ULongToHandle(arguments.handle);
  DWORD flags = 0;
  if (!::GetHandleInformation(toSetup, &flags)) {
    ShowUsage();
    return kExitUsage;
  }
  // The command gets its own output pipe; were it to inherit setup's pipe
  // as well, setup's read could not end before the command's last child.
  (void)::SetHandleInformation(toSetup, HANDLE_FLAG_INHERIT, 0);
  CChunkWriter writer(toSetup);

  ScopedHandle outputRead, outputWrite;
  if (!::CreatePipe(outputRead.Receive(), outputWrite.Receive(), nullptr, 0) ||
      !::SetHandleInformation(outputWrite.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    (void)writer.End();
    return kExitCannotStart;
  }
  // Nothing to read: a command that asks for input sees its end at once
  // instead of waiting for a user who cannot see it.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  ScopedHandle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr));
  std::vector<HANDLE> inherited = {outputWrite.Get()};
  if (input) inherited.push_back(input.Get());

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input.Get();
  startup.hStdOutput = outputWrite.Get();
  startup.hStdError = outputWrite.Get();
  std::wstring command = arguments.command;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessInheriting(nullptr, &command[0], CREATE_NO_WINDOW, startup, inherited.data(),
                               inherited.size(), &started)) {
    (void)writer.End();
    return kExitCannotStart;
  }
  ScopedHandle process(started.hProcess), thread(started.hThread);
  // Only the command holds the write end now, so the read ends with it.
  outputWrite.Reset();
  input.Reset();

  CRelayLineSplitter splitter;
  std::vector<std::string> chunks;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(outputRead.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    splitter.Feed(buffer, read, &chunks);
    if (!writer.Send(chunks)) return kExitBrokenPipe;
    chunks.clear();
  }
  splitter.Finish(&chunks);
  if (!writer.Send(chunks)) return kExitBrokenPipe;
  // Setup runs the next command once this one has really ended. (A Linux
  // program started under Wine comes without a process handle.)
  if (process) ::WaitForSingleObject(process.Get(), INFINITE);
  return writer.End() ? kExitRan : kExitBrokenPipe;
}

}  // namespace

int wmain() { return Relay(); }
