/*
 * Tests ReadInstalledVersion against uninstall entries that the fixture writes straight into
 * HKEY_LOCAL_MACHINE, in either the 32-bit or the 64-bit registry view. SetUp builds a product
 * code unique to this process, and Install creates its key with an optional DisplayVersion.
 * TearDown deletes the key from both views, so each test starts with no entry.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/win/scoped_handle.h"
#include "engine/installed_record.h"
#include "test_env.h"

namespace {

const wchar_t kUninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A product code of this process, with an uninstall entry written straight
// into one registry view.
class InstalledRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that overlap from sharing an entry.
    productCode_ = L"{SetupTests-" + std::to_wstring(::GetCurrentProcessId()) + L"}";
  }
  void TearDown() override {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      ScopedRegKey parent;
      if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstall, 0, KEY_ALL_ACCESS | view,
                          parent.Receive()) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(parent.Get(), productCode_.c_str());
      }
    }
  }
  void Install(const wchar_t* displayVersion, REGSAM view) {
    ScopedRegKey key;
    const std::wstring path = kUninstall + productCode_;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                               KEY_ALL_ACCESS | view, nullptr, key.Receive(),
                                               nullptr));
    // With no version only the key exists, which the reader treats like no entry at all.
    if (!displayVersion) return;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegSetValueExW(key.Get(), L"DisplayVersion", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(displayVersion),
                               static_cast<DWORD>((wcslen(displayVersion) + 1) * sizeof(wchar_t))));
  }
  ResultCode Read(VersionParts* parts) { return ReadInstalledVersion(productCode_.c_str(), parts); }

  std::wstring productCode_;
};

TEST_F(InstalledRecordTest, ReadsTheDisplayVersion) {
  VersionParts parts;
  // 2 is the Windows file-not-found code, returned while no entry exists.
  EXPECT_EQ(2u, Read(&parts));
  Install(nullptr, KEY_WOW64_32KEY);
  EXPECT_EQ(2u, Read(&parts)) << "an entry without DisplayVersion";

  Install(L"6.2.10.0", KEY_WOW64_32KEY);
  ASSERT_EQ(kOk, Read(&parts));
  EXPECT_EQ(6u, parts.major);
  EXPECT_EQ(2u, parts.minor);
  EXPECT_EQ(10u, parts.build);
  EXPECT_EQ(0u, parts.revision);

  Install(L"6.2 beta", KEY_WOW64_32KEY);
  // The stale value shows that a text that is not four numbers still reads as kOk but leaves every
  // part zero.
  parts.major = 7;
  ASSERT_EQ(kOk, Read(&parts));
  EXPECT_EQ(0u, parts.major);
  EXPECT_EQ(0u, parts.revision);

  EXPECT_EQ(kErrInvalidArg, ReadInstalledVersion(L"", &parts));
  EXPECT_EQ(kErrInvalidArg, ReadInstalledVersion(nullptr, &parts));
  EXPECT_EQ(kErrInvalidArg, ReadInstalledVersion(productCode_.c_str(), nullptr));
}

// The key path holds 259 characters; a longer product code must not be read
// as the product whose code is the part that fits.
TEST_F(InstalledRecordTest, AProductCodeTooLongForTheKeyPathIsNotCutShort) {
  // kUninstall holds 52 characters, so room is 207. longCode is then 210 characters, and the
  // installed code is its first 207.
  const size_t room = 259 - (sizeof kUninstall / sizeof kUninstall[0] - 1);
  const std::wstring longCode = productCode_ + std::wstring(room - productCode_.size() + 3, L'x');
  productCode_ = longCode.substr(0, room);
  Install(L"6.2.5.12", KEY_WOW64_32KEY);

  VersionParts parts;
  // The full code is refused rather than being cut down to the installed prefix.
  EXPECT_EQ(kErrBufferTooSmall, ReadInstalledVersion(longCode.c_str(), &parts));
  ASSERT_EQ(kOk, Read(&parts)) << "the code that fits is read as before";
  EXPECT_EQ(12u, parts.revision);
}

TEST_F(InstalledRecordTest, AnEntryOnlyInThe64BitViewIsNotSeen) {
  Install(L"6.2.5.12", KEY_WOW64_64KEY);
  VersionParts parts;
  const ResultCode read = Read(&parts);
  if (test_env::InWin64Prefix()) {
    EXPECT_EQ(2u, read);
    // The preset answer shows that MapInstalledVersion overwrites it from the failed read.
    VersionCheck answer = SameVersion;
    EXPECT_EQ(1, MapInstalledVersion(read, parts, parts, &answer));
    EXPECT_EQ(NotInstalled, answer);
  } else {
    EXPECT_EQ(kOk, read) << "32-bit Windows has one registry";
  }
}

}  // namespace
