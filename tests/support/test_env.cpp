/*
 * Reads the test prefix from SETUP_TEST_PREFIX, and uses "native" when it is unset or empty.
 */
#include "test_env.h"

#include <cstdlib>

namespace test_env {

std::string Prefix() {
  const char* prefix = std::getenv("SETUP_TEST_PREFIX");
  return prefix && *prefix ? prefix : "native";
}

bool InWin64Prefix() { return Prefix() == "win64"; }

}  // namespace test_env
