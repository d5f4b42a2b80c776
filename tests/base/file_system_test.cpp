/*
 * Tests CreateDirectoryChain, which creates every missing directory along a path and returns a
 * ResultCode. The fixture gives each test its own scratch directory. Under builds the path handed
 * to the function with backslashes, while Host builds the same path with forward slashes for
 * std::filesystem checks on the test host. Cases cover dotted names, trailing, doubled and forward
 * separators, directories that already exist, a file blocking the path, and inputs rejected as
 * invalid.
 */
#include "base/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class CreateDirectoryChainTest : public testing::Test {
 protected:
  // root_ is initialised from scratch_, which works only because scratch_ is declared first.
  CreateDirectoryChainTest() : scratch_("fs_chain"), root_(scratch_.Path()) {}

  // `relative` uses "\" as the product does; the chain takes it on any host.
  std::wstring Under(const std::wstring& relative) const {
    return root_.wstring() + L"\\" + relative;
  }
  // Turns each backslash into a forward slash so std::filesystem splits the components even on
  // hosts that do not treat backslash as a separator.
  fs::path Host(const std::wstring& relative) const {
    std::wstring host = relative;
    for (wchar_t& c : host) {
      if (c == L'\\') c = L'/';
    }
    return root_ / fs::path(host);
  }

  test_env::ScratchDir scratch_;
  const fs::path root_;
};

TEST_F(CreateDirectoryChainTest, CreatesEveryComponentWithOrWithoutPoints) {
  struct Case {
    const wchar_t* path;     // given to the chain, below the scratch root
    const wchar_t* created;  // the directory that must exist afterwards
  };
  // Dotted names must become directories, not be taken as files; trailing, doubled and forward
  // separators must not add or lose components.
  const Case cases[] = {
      {L"App 1.0", L"App 1.0"},
      {L"Users\\john.smith\\AppData\\Roaming", L"Users\\john.smith\\AppData\\Roaming"},
      {L"Start Menu\\Product 2.5.1\\", L"Start Menu\\Product 2.5.1"},
      {L"pkg\\LICENSE", L"pkg\\LICENSE"},
      {L"mixed/forward\\slashes/", L"mixed\\forward\\slashes"},
      {L"double\\\\backslash", L"double\\backslash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << fs::path(c.path).string());
    EXPECT_EQ(kOk, CreateDirectoryChain(Under(c.path).c_str()));
    EXPECT_TRUE(fs::is_directory(Host(c.created)));
  }
}

TEST_F(CreateDirectoryChainTest, ExistingDirectoriesAreLeftAsTheyAre) {
  fs::create_directories(Host(L"a\\b"));
  // The file's size is checked at the end to show that existing contents survive.
  std::ofstream(Host(L"a\\b\\keep.txt")) << "kept";
  EXPECT_EQ(kOk, CreateDirectoryChain(Under(L"a\\b").c_str()));
  EXPECT_EQ(kOk, CreateDirectoryChain(Under(L"a\\b\\c").c_str()));
  EXPECT_TRUE(fs::is_directory(Host(L"a\\b\\c")));
  EXPECT_EQ(4u, fs::file_size(Host(L"a\\b\\keep.txt")));
}

TEST_F(CreateDirectoryChainTest, AFileInTheWayGivesTheSystemError) {
  std::ofstream(Host(L"blocker.txt")) << "x";
  const ResultCode result = CreateDirectoryChain(Under(L"blocker.txt\\sub").c_str());
  // The system's own error is passed through rather than a generic failure, and the blocking file
  // is left in place.
  EXPECT_EQ(kWinErrPathNotFound, result);
  EXPECT_TRUE(fs::is_regular_file(Host(L"blocker.txt")));
}

TEST(CreateDirectoryChain, ShortOrMissingPathsAreInvalid) {
  EXPECT_EQ(kErrInvalidArg, CreateDirectoryChain(nullptr));
  EXPECT_EQ(kErrInvalidArg, CreateDirectoryChain(L""));
  // A bare drive root and a short relative path are rejected just like null and empty input.
  EXPECT_EQ(kErrInvalidArg, CreateDirectoryChain(L"C:\\"));
  EXPECT_EQ(kErrInvalidArg, CreateDirectoryChain(L"a\\b"));
}

}  // namespace
