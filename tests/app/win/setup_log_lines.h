// Reading the log a setup run wrote with "/LOG": its lines without their
// time stamps, and checks over them that name what is missing.
#pragma once

#include <string>
#include <vector>

namespace ui_test {

// The log's lines, each checked (as a test expectation) for its time stamp,
// which is cut off. Empty when the file cannot be read.
std::vector<std::string> LogLines(const std::wstring& path);

// Empty when each fragment is found in a line after the previous one's;
// else the first fragment not found, with the log.
std::string MissingInOrder(const std::vector<std::string>& lines,
                           const std::vector<std::string>& fragments);

size_t CountLines(const std::vector<std::string>& lines, const std::string& fragment);

}  // namespace ui_test
