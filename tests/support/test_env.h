// What a test may ask about the machine it runs on.
#pragma once

#include <string>

namespace test_env {

// "win64", "win32" or "native": the bench tells Windows tests their prefix.
std::string Prefix();
bool InWin64Prefix();

}  // namespace test_env
