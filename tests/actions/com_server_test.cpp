#include "actions/win/com_server.h"

#include <gtest/gtest.h>

#include "action_test_support.h"
#include "base/win/system_info.h"
#include "test_env.h"

namespace {

using namespace action_test;

class ComServer : public ::testing::Test {
 protected:
  // A private copy, so that the registration record names this test only.
  std::wstring ServerCopy(const wchar_t* helper, const wchar_t* extension) {
    const std::wstring path = temp_ / (UniqueName(L"server") + extension);
    EXPECT_TRUE(CopyTo(HelperPath(helper), path));
    return path;
  }

  TempDir temp_;
};

TEST_F(ComServer, EmptyPathIsInvalid) {
  EXPECT_EQ(kErrInvalidArg, RegisterComServer(L"", false, true));
  EXPECT_EQ(kErrInvalidArg, RegisterComServer(nullptr, false, true));
}

TEST_F(ComServer, DllThroughThe32BitRegistrar) {
  const std::wstring dll = ServerCopy(L"com_server32.dll", L".dll");
  ASSERT_EQ(kOk, RegisterComServer(dll.c_str(), false, true));
  EXPECT_TRUE(WaitForRegistration(dll, L"registered32"));
  ASSERT_EQ(kOk, RegisterComServer(dll.c_str(), false, false));
  EXPECT_TRUE(WaitForRegistration(dll, L"unregistered32"));
}

TEST_F(ComServer, ProgramRegistersItself) {
  const std::wstring exe = ServerCopy(L"action_probe.exe", L".EXE");
  ASSERT_EQ(kOk, RegisterComServer(exe.c_str(), false, true));
  EXPECT_TRUE(WaitForRegistration(exe, L"exe-registered"));
  ASSERT_EQ(kOk, RegisterComServer(exe.c_str(), false, false));
  EXPECT_TRUE(WaitForRegistration(exe, L"exe-unregistered"));
}

// As the file action does: with redirection off, System32 is the native one.
TEST_F(ComServer, The64BitRegistrarExistsOnlyOn64BitWindows) {
  const std::wstring dll = ServerCopy(L"com_server64.dll", L".dll");
  SetWow64FsRedirection(true);
  const ResultCode result = RegisterComServer(dll.c_str(), true, true);
  SetWow64FsRedirection(false);
  if (test_env::InWin64Prefix()) {
    ASSERT_EQ(kOk, result);
    EXPECT_TRUE(WaitForRegistration(dll, L"registered64"));
  } else {
    EXPECT_EQ(kErrInvalidArg, result);
  }
}

// A Windows directory whose name holds a space, with a program named like
// its first word beside it: read unquoted, the command line would start that
// program instead of the registrar.
TEST_F(ComServer, RegistrarInADirectoryWithASpaceIsTheOneStarted) {
  const std::wstring windowsDir = temp_ / L"Win Dir";
  const std::wstring registrarDir = windowsDir + (IsWow64() ? L"\\SysWow64" : L"\\System32");
  ASSERT_TRUE(::CreateDirectoryW(windowsDir.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(registrarDir.c_str(), nullptr));
  const std::wstring registrar = registrarDir + L"\\regsvr32.exe";
  ASSERT_TRUE(CopyTo(HelperPath(L"action_probe.exe"), registrar));
  ASSERT_TRUE(CopyTo(HelperPath(L"action_probe.exe"), temp_ / L"Win.exe"));
  const std::wstring dll = ServerCopy(L"com_server32.dll", L".dll");

  ASSERT_EQ(kOk, RegisterComServerFrom(windowsDir.c_str(), dll.c_str(), false, true));
  EXPECT_EQ(registrar, WaitForAnyRecord(dll));
}

TEST_F(ComServer, CommandLineThatWouldBeCutFails) {
  const std::wstring longPath = L"C:\\" + std::wstring(600, L'x') + L".dll";
  EXPECT_EQ(kErrBufferTooSmall, RegisterComServer(longPath.c_str(), false, true));
}

}  // namespace
