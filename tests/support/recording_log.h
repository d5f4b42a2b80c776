// A log that keeps its lines, stamped by a clock whose every reading is
// 7 ms after the one before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/setup_log.h"

namespace log_test {

class CRecordingSink : public CLogSink {
 public:
  explicit CRecordingSink(std::vector<std::string>* lines) : lines_(lines) {}
  void WriteLine(const std::string& utf8) override { lines_->push_back(utf8); }

 private:
  std::vector<std::string>* lines_;
};

class CSteppingClock : public CLogClock {
 public:
  LogTime Now() override {
    LogTime time;
    time.year = 2026;
    time.month = 12;
    time.day = 13;
    time.hour = 7;
    time.minute = 5;
    time.second = 9;
    time.milliseconds = 42;
    return time;
  }
  uint64_t Milliseconds() override { return ticks_ += 7; }

 private:
  uint64_t ticks_ = 1000;
};

// Opens `log` onto `lines`.
inline void Record(CSetupLog* log, std::vector<std::string>* lines) {
  log->Open(std::unique_ptr<CLogSink>(new CRecordingSink(lines)),
            std::unique_ptr<CLogClock>(new CSteppingClock()));
}

// The lines without their time stamps ("2026-12-13 07:05:09.042 ").
inline std::vector<std::string> Texts(const std::vector<std::string>& lines) {
  std::vector<std::string> texts;
  for (const std::string& line : lines) texts.push_back(line.size() > 24 ? line.substr(24) : "");
  return texts;
}

}  // namespace log_test
