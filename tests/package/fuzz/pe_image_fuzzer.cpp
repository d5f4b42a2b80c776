// Fuzz target: the executable reader and resource writer of setup-pack
// (`list`, `extract` and `build` take executables from the user).
#include <cstdint>
#include <string>
#include <vector>

#include "pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PeImage image;
  std::string reason;
  if (!image.Parse(std::vector<uint8_t>(data, data + size), &reason)) return 0;
  image.FindResource(256, 170);
  image.SetResource(256, 170, std::vector<uint8_t>(64, 0x5A));
  std::vector<uint8_t> written;
  if (!image.Write(&written, &reason)) return 0;
  // What was written reads back with the new resource in it.
  PeImage again;
  const std::vector<uint8_t>* resource = nullptr;
  if (!again.Parse(written, &reason) || !(resource = again.FindResource(256, 170)) ||
      resource->size() != 64) {
    __builtin_trap();
  }
  return 0;
}
