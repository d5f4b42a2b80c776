// A fresh directory below the temporary directory, removed with everything
// in it when the object goes away. Portable: native tests and Windows tests
// alike.
#pragma once

#include <filesystem>

namespace test_env {

class ScratchDir {
 public:
  // `prefix` starts the directory's name; the rest makes it unique.
  explicit ScratchDir(const char* prefix = "setup_test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_env
