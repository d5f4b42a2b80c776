/*
 * Makes a scratch directory under the temporary directory, named from the prefix, a random number
 * and a steady-clock count, and removes it and its contents when destroyed, ignoring any removal
 * error.
 */
#include "scratch_dir.h"

#include <chrono>
#include <random>
#include <string>

namespace test_env {

ScratchDir::ScratchDir(const char* prefix) {
  std::random_device random;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          (std::string(prefix) + "_" + std::to_string(random()) + "_" + std::to_string(stamp));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_env
