/*
 * Gives the log its Windows side: a sink that appends UTF-8 lines to a file, a clock giving local
 * time and a tick count, and the run facts. OpenLogFile hands its handle to a CFileSink,
 * SystemLogClock makes a CSystemClock, and the log sees both only as CLogSink and CLogClock.
 */
#include "engine/win/log_file.h"

#include <windows.h>

#include "base/language.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_info.h"

namespace {

class CFileSink : public CLogSink {
 public:
  explicit CFileSink(HANDLE file) : file_(file) {}
  void WriteLine(const std::string& utf8) override {
    // One write per line: with append access each lands whole at the end,
    // even when another process appends at the same time.
    std::string line = utf8 + "\r\n";
    // The result of WriteFile is not checked, so a line that fails to write is dropped.
    DWORD written = 0;
    (void)::WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written,
                      nullptr);
  }

 private:
  ScopedHandle file_;
};

class CSystemClock : public CLogClock {
 public:
  LogTime Now() override {
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    LogTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.milliseconds = now.wMilliseconds;
    return time;
  }
  // Counts from system start and is unaffected by changes to the local time, so durations stay
  // right.
  uint64_t Milliseconds() override { return ::GetTickCount64(); }
};

// The file version of the program's own version resource, read from the
// resource itself: the version library is not needed for that.
std::string ProgramVersion() {
  HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
  HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
  const auto* bytes = static_cast<const uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
  const DWORD size = found ? ::SizeofResource(nullptr, found) : 0;
  // Steps over every 4-byte-aligned offset looking for the fixed-info signature instead of walking
  // the block's headers. The first match whose whole structure fits in the resource gives the
  // version; with no match the result is "unknown".
  for (DWORD at = 0; bytes && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
    const auto* info = reinterpret_cast<const VS_FIXEDFILEINFO*>(bytes + at);
    if (info->dwSignature != 0xFEEF04BD) continue;
    // Four 16-bit parts need at most 23 characters, as in 65535.65535.65535.65535.
    char text[48];
    wsprintfA(text, "%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
              HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    return text;
  }
  return "unknown";
}

std::string WindowsVersion() {
  uint32_t major = 0, minor = 0, build = 0;
  if (!GetNtVersion(&major, &minor, &build)) return "unknown";
  // Three 32-bit numbers need at most 32 characters.
  char text[64];
  wsprintfA(text, "%u.%u.%u", major, minor, build);
  return text;
}

}  // namespace

std::unique_ptr<CLogSink> OpenLogFile(const std::wstring& path) {
  // Append-only access with OPEN_ALWAYS keeps an existing log's lines and creates a missing file.
  HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<CLogSink>(new CFileSink(file));
}

std::unique_ptr<CLogClock> SystemLogClock() { return std::unique_ptr<CLogClock>(new CSystemClock()); }

void WriteRunFacts(CSetupLog* log, SetupMode mode, bool silent, bool quiet) {
  if (!log->IsOpen()) return;
  log->Write("Setup %s started", ProgramVersion().c_str());
  log->Write("Command line: %s", Utf8(::GetCommandLineW()).c_str());
  log->Write("Run mode: %s%s%s", RunModeName(mode), silent ? ", silent" : "",
             quiet ? ", quiet" : "");
  log->Write("Windows %s, %s%s", WindowsVersion().c_str(),
             Is64BitWindows() ? "64-bit" : "32-bit", IsWow64() ? " (setup under WOW64)" : "");
  // Stays en-US when the system language cannot be read; the raw LANGID follows as four hex
  // digits.
  LanguageCode language = LangEnUs;
  (void)GetSystemLanguageCode(&language);
  log->Write("Language: %s (system language 0x%04X)", LanguageCodeText(language),
             static_cast<unsigned>(::GetSystemDefaultLangID()));
}
