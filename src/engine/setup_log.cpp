/*
 * Formats the run's log lines and writes them. Write measures the formatted text with a first
 * pass, formats it into a buffer of that size, stamps it with the clock's local time and hands one
 * line to the sink. Without a sink set by Open every write returns at once; without a clock the
 * stamp is all zeros and durations are 0. The free functions turn result codes, run modes and wide
 * texts into the log's readable forms.
 */
#include "engine/setup_log.h"

#include <vector>

#include "base/c_format.h"
#include "base/dual_string.h"

std::string FormatLogLine(const LogTime& time, const std::string& text) {
  char stamp[32];
  FormatText(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u ",
                static_cast<unsigned>(time.year), static_cast<unsigned>(time.month),
                static_cast<unsigned>(time.day), static_cast<unsigned>(time.hour),
                static_cast<unsigned>(time.minute), static_cast<unsigned>(time.second),
                static_cast<unsigned>(time.milliseconds));
  std::string line(stamp);
  // One event is one line, whatever the texts it quotes hold.
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  return line;
}

std::string DescribeResultCode(ResultCode code) {
  char hex[16];
  FormatText(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  std::string text(hex);
  // The table is asked first. Unnamed codes at or below 0xFFFF then count as Windows errors, and
  // those with the top bit set as COM results, so an unnamed 0x80070005 gives "COM result".
  if (const char* name = ResultCodeName(code)) return text + " " + name;
  if (code <= 0xFFFF) return text + " Windows error";
  if ((code & 0x80000000u) != 0) return text + " COM result";
  return text + " unknown code";
}

const char* RunModeName(SetupMode mode) {
  switch (mode) {
    case ModeInstall: return "install";
    case ModeRepair: return "repair";
    case ModeUpgrade: return "upgrade";
    case ModeUninstallLauncher: return "uninstall launcher";
    case ModeUninstall: return "uninstall";
    case ModeUnset: break;
  }
  // ModeUnset and any value outside the enumeration end here as "unset".
  return "unset";
}

std::string Utf8(const CDualString& text) { return Utf8(text.Wide()); }

std::string Utf8(const wchar_t* text) {
  if (!text || !*text) return std::string();
  return CDualString(text).Narrow();  // a wide text's narrow form is UTF-8
}

void CSetupLog::Open(std::unique_ptr<CLogSink> sink, std::unique_ptr<CLogClock> clock) {
  sink_ = std::move(sink);
  clock_ = std::move(clock);
}

void CSetupLog::Write(const char* format, ...) {
  if (!sink_) return;
  va_list arguments;
  va_start(arguments, format);
  WriteV(format, arguments);
  va_end(arguments);
}

void CSetupLog::WriteV(const char* format, va_list arguments) {
  va_list measuring;
  // Measuring uses up its argument list, so it works on a copy and the second call still has the
  // original.
  va_copy(measuring, arguments);
  const int length = FormatTextV(nullptr, 0, format, measuring);
  va_end(measuring);
  // A formatting error drops the line instead of writing part of one.
  if (length < 0) return;
  std::vector<char> text(static_cast<size_t>(length) + 1);
  FormatTextV(text.data(), text.size(), format, arguments);
  const LogTime now = clock_ ? clock_->Now() : LogTime();
  sink_->WriteLine(FormatLogLine(now, std::string(text.data(), static_cast<size_t>(length))));
}

uint64_t CSetupLog::Milliseconds() { return clock_ ? clock_->Milliseconds() : 0; }

void CSetupLog::WriteProduct(const CSetupContext& context) {
  // Returning early without a sink also skips the Utf8 conversions of the five values.
  if (!sink_) return;
  Write("Extraction directory: %s", Utf8(context.extractionRoot).c_str());
  Write("ProductCode: %s", Utf8(context.productCode).c_str());
  Write("ProductName: %s", Utf8(context.productName).c_str());
  Write("Publisher: %s", Utf8(context.publisher).c_str());
  Write("Version: %u.%u.%u.%u", static_cast<unsigned>(context.version.major),
        static_cast<unsigned>(context.version.minor), static_cast<unsigned>(context.version.build),
        static_cast<unsigned>(context.version.revision));
  Write("InstallDir: %s", Utf8(context.installDir).c_str());
}
