// Fuzzes the version text parser with arbitrary wide text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/version_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes become characters one for one, so the digits, points, commas and
  // spaces of the format are easy for the fuzzer to reach.
  std::wstring text(data, data + size);
  for (wchar_t& c : text) {
    if (c == 0) c = L' ';
  }
  uint64_t packed = 0;
  VersionParts parts;
  const int valid = ParseVersionText(text.c_str(), &packed);
  if (ParseVersionParts(text.c_str(), &parts) != (valid ? 0 : -1)) std::abort();
  if (valid && PackVersion(parts) != packed) std::abort();
  return 0;
}
