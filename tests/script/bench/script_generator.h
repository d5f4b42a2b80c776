// Generated setup scripts for the Load + Expand benchmarks.
#pragma once

#include <string>

// A UTF-8 script with 2,000 × `scale` action elements, 300 × `scale` value
// keys (values chained 4 deep down to a built-in macro, localized strings in
// three languages) and action descriptions. The chain depth stays the same
// at every scale, so the work per byte should too.
std::string GenerateScript(int scale);
