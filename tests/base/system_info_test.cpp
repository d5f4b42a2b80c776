/*
 * Checks the 64-bit system detection and WOW64 file-system redirection helpers against the test
 * bench's prefix. Redirection is observed by reading the machine field from the PE header of
 * kernel32.dll under system32. With redirection on, this process sees the I386 copy; in a 64-bit
 * prefix with redirection off, it sees the AMD64 one.
 */
#include "base/win/system_info.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/win/scoped_handle.h"
#include "test_env.h"

namespace {

constexpr WORD kMachineI386 = 0x014C;
constexpr WORD kMachineAmd64 = 0x8664;

std::wstring WindowsDir() {
  wchar_t dir[MAX_PATH] = {};
  ::GetWindowsDirectoryW(dir, MAX_PATH);
  return dir;
}

// The machine field of a PE file's header: 64-bit system files live only in
// the native System32, so this tells which directory the path reached.
WORD MachineOf(const std::wstring& path) {
  // Any failure returns 0, which matches neither machine constant, so the caller's expectation
  // fails.
  ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  IMAGE_DOS_HEADER dos = {};
  IMAGE_FILE_HEADER header = {};
  DWORD read = 0, signature = 0;
  if (!::ReadFile(file.Get(), &dos, sizeof dos, &read, nullptr) || read != sizeof dos) return 0;
  // e_lfanew is the offset of the NT signature, and the file header follows the signature
  // directly.
  if (::SetFilePointer(file.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return 0;
  if (!::ReadFile(file.Get(), &signature, sizeof signature, &read, nullptr) ||
      signature != IMAGE_NT_SIGNATURE)
    return 0;
  if (!::ReadFile(file.Get(), &header, sizeof header, &read, nullptr)) return 0;
  return header.Machine;
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SystemInfo, Is64BitWindowsMatchesThePrefix) {
  // A native run has no prefix to compare with, so the test refuses it.
  ASSERT_NE("native", test_env::Prefix()) << "run through the bench";
  EXPECT_EQ(test_env::InWin64Prefix(), Is64BitWindows());
  EXPECT_EQ(test_env::InWin64Prefix(), DirectoryExists(WindowsDir() + L"\\SysWOW64"));
}

TEST(SystemInfo, IsWow64MatchesThePrefix) { EXPECT_EQ(test_env::InWin64Prefix(), IsWow64()); }

TEST(SystemInfo, RedirectionSwitchesBetweenSystemDirectories) {
  const std::wstring kernel32 = WindowsDir() + L"\\system32\\kernel32.dll";
  // In the default view, both prefix kinds must show the I386 file under system32.
  ASSERT_EQ(kMachineI386, MachineOf(kernel32));

  if (!test_env::InWin64Prefix()) {
    // In a 32-bit prefix there is nothing to redirect, so both calls are expected to fail and the
    // file stays the same.
    EXPECT_FALSE(SetWow64FsRedirection(true));
    EXPECT_EQ(kMachineI386, MachineOf(kernel32));
    EXPECT_FALSE(SetWow64FsRedirection(false));
    return;
  }
  // Passing true expects the native AMD64 file, and passing false brings back the I386 view. The
  // second call restores the usual view for later tests.
  ASSERT_TRUE(SetWow64FsRedirection(true));
  EXPECT_EQ(kMachineAmd64, MachineOf(kernel32)) << "the native System32 is reached";
  ASSERT_TRUE(SetWow64FsRedirection(false));
  EXPECT_EQ(kMachineI386, MachineOf(kernel32)) << "SysWOW64 is seen again";
}

}  // namespace
