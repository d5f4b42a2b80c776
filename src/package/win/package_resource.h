// The package inside the running program.
#pragma once

#include <cstdint>

// Finds the resource of type 256 with this id in the program's own module
// and hands out its bytes as they are mapped: read-only, owned by the module
// (never freed), valid as long as the program runs. False when the resource
// is missing, cannot be loaded or locked, or is empty.
bool LoadPackageResource(uint16_t id, const uint8_t** bytes, uint32_t* length);
