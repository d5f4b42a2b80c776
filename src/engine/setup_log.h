// The administrator's log of one run: UTF-8 lines, each with its time,
// appended to a file named on the command line. Without that file the log
// has no sink and every call does nothing, so callers never ask.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result_codes.h"
#include "base/setup_context.h"

class CDualString;

// Where finished lines go, one call per line, without its line end.
class CLogSink {
 public:
  virtual ~CLogSink() = default;
  virtual void WriteLine(const std::string& utf8) = 0;
};

struct LogTime {
  uint16_t year = 0, month = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class CLogClock {
 public:
  virtual ~CLogClock() = default;
  // The local time of day, for the line's stamp.
  virtual LogTime Now() = 0;
  // A count that only moves forward, for durations.
  virtual uint64_t Milliseconds() = 0;
};

// "2026-12-13 07:21:01.123 text".
std::string FormatLogLine(const LogTime& time, const std::string& text);

// "0x00000000 success", "0xE0600008 item not found", "0x00000005 Windows
// error", "0x80070005 COM result": the code with its meaning from the
// result-code table, or its kind when the table has none.
std::string DescribeResultCode(ResultCode code);

// "install", "repair", "upgrade", "uninstall launcher", "uninstall".
const char* RunModeName(SetupMode mode);

// The text in UTF-8, whatever narrow code page it carries.
std::string Utf8(const CDualString& text);
std::string Utf8(const wchar_t* text);

class CSetupLog {
 public:
  CSetupLog() = default;
  CSetupLog(const CSetupLog&) = delete;
  CSetupLog& operator=(const CSetupLog&) = delete;

  // From now on lines go to `sink`, stamped by `clock`.
  void Open(std::unique_ptr<CLogSink> sink, std::unique_ptr<CLogClock> clock);
  bool IsOpen() const { return sink_ != nullptr; }

  // One line; printf-style, the arguments' texts in UTF-8.
  void Write(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // 0 without a clock.
  uint64_t Milliseconds();

  // The five product values and where the package went.
  void WriteProduct(const CSetupContext& context);

 private:
  void WriteV(const char* format, va_list arguments);

  std::unique_ptr<CLogSink> sink_;
  std::unique_ptr<CLogClock> clock_;
};
