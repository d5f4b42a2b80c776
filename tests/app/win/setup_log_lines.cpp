/*
 * Splits a setup log into CRLF-separated lines without their time stamps, then finds text
 * fragments in them, either in a given order or as a count of matching lines.
 */
#include "setup_log_lines.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "setup_runs.h"

namespace ui_test {

// The log's lines, each checked for its time stamp, which is cut off.
std::vector<std::string> LogLines(const std::wstring& path) {
  const std::string text = ReadWhole(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // The last line may lack its CRLF; a trailing CRLF adds no empty line, because start then
    // reaches the end.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    // "2026-12-13 07:05:09.042 "
    const char* shape = "dddd-dd-dd dd:dd:dd.ddd ";
    // The line must be longer than the 24-character stamp, so a stamp with nothing after it fails;
    // a line that fails is kept whole.
    bool stamped = line.size() > 24;
    for (size_t i = 0; stamped && i < 24; ++i) {
      stamped = shape[i] == 'd' ? (line[i] >= '0' && line[i] <= '9') : line[i] == shape[i];
    }
    EXPECT_TRUE(stamped) << line;
    lines.push_back(stamped ? line.substr(24) : line);
  }
  return lines;
}

std::string MissingInOrder(const std::vector<std::string>& lines,
                           const std::vector<std::string>& fragments) {
  size_t at = 0;
  for (const std::string& fragment : fragments) {
    while (at < lines.size() && lines[at].find(fragment) == std::string::npos) ++at;
    if (at == lines.size()) {
      std::string log;
      for (const std::string& line : lines) log += "\n  " + line;
      return "missing \"" + fragment + "\" in:" + log;
    }
    ++at;
  }
  return std::string();
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& fragment) {
  size_t count = 0;
  // Counts lines, not occurrences: a line holding the fragment twice adds one.
  for (const std::string& line : lines) count += line.find(fragment) != std::string::npos;
  return count;
}

}  // namespace ui_test
