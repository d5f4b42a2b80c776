/*
 * Tests the functions of base/win/registry.h directly: parsing root names, the access mask that
 * picks a view, writing with creation of the whole path, ReadRegString's two-call protocol, DWORD
 * reads, deleting values, keys and trees, long paths, symbolic links and separate views. Each test
 * builds a RegValueRef naming a root, subkey, value name and view, calls the layer, and checks the
 * outcome through the registry_test helpers. A TestKey named after the process deletes everything
 * the tests wrote in HKCU and HKLM, in both views, when the fixture ends.
 */
#include "base/win/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "registry_test_util.h"
#include "test_env.h"

namespace {

using registry_test::KeyExists;
using registry_test::RawValue;

// The location of a value; `path` must outlive the reference.
RegValueRef Ref(HKEY root, const std::wstring& path, const wchar_t* name = L"",
                bool use64 = false) {
  // The ref only points into path's buffer, so path must stay alive and unchanged while the ref is
  // used; tests that retarget a ref keep the new string in a named local.
  RegValueRef ref;
  ref.root = root;
  ref.subKey = path.c_str();
  ref.valueName = name;
  ref.use64 = use64;
  return ref;
}

// Every test works below a key of its own process, removed afterwards.
class RegistryOpsTest : public testing::Test {
 protected:
  // The process id in the name keeps concurrent test processes out of each other's keys.
  RegistryOpsTest() : key_(L"registry_" + std::to_wstring(::GetCurrentProcessId())) {}

  std::wstring Path(const wchar_t* tail) const { return key_.Path(tail); }

  // The size counts the characters only, without the terminator: "v" is written as 2 bytes.
  static ResultCode WriteString(const RegValueRef& ref, const std::wstring& text) {
    return WriteRegValue(ref, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() * sizeof(wchar_t)));
  }

  registry_test::TestKey key_;
};

TEST(RegistryNames, RootKeyNamesAreExact) {
  // Only the five full uppercase names are accepted; abbreviations, other case, trailing blanks,
  // empty text, the performance-data root and null all give nullptr.
  EXPECT_EQ(HKEY_CLASSES_ROOT, ParseRootKeyName(L"HKEY_CLASSES_ROOT"));
  EXPECT_EQ(HKEY_CURRENT_USER, ParseRootKeyName(L"HKEY_CURRENT_USER"));
  EXPECT_EQ(HKEY_LOCAL_MACHINE, ParseRootKeyName(L"HKEY_LOCAL_MACHINE"));
  EXPECT_EQ(HKEY_USERS, ParseRootKeyName(L"HKEY_USERS"));
  EXPECT_EQ(HKEY_CURRENT_CONFIG, ParseRootKeyName(L"HKEY_CURRENT_CONFIG"));
  for (const wchar_t* refused : {L"HKLM", L"hkey_local_machine", L"HKEY_PERFORMANCE_DATA",
                                 L"HKEY_LOCAL_MACHINE ", L""}) {
    EXPECT_EQ(nullptr, ParseRootKeyName(refused)) << refused;
  }
  EXPECT_EQ(nullptr, ParseRootKeyName(nullptr));
}

TEST(RegistryNames, AccessMaskChoosesTheView) {
  // The expected mask is a fixed access set chosen by the first argument, ORed with the view flag
  // chosen by the second; on 32-bit Windows no view flag is added.
  const REGSAM view32 = test_env::InWin64Prefix() ? KEY_WOW64_32KEY : 0;
  const REGSAM view64 = test_env::InWin64Prefix() ? KEY_WOW64_64KEY : 0;
  EXPECT_EQ(0xF003Fu | view32, RegAccessMask(true, false));
  EXPECT_EQ(0xF003Fu | view64, RegAccessMask(true, true));
  EXPECT_EQ(0x20019u | view32, RegAccessMask(false, false));
  EXPECT_EQ(0x20019u | view64, RegAccessMask(false, true));
}

TEST_F(RegistryOpsTest, WriteCreatesTheWholePathAndStoresNoTerminator) {
  // None of a, b or c exists beforehand; the write must create all three levels.
  const std::wstring path = Path(L"a\\b\\c");
  RegValueRef ref = Ref(HKEY_CURRENT_USER, path, L"Home");
  ASSERT_EQ(kOk, WriteString(ref, L"%SystemRoot%\\x"));

  // The layer passes the characters without their terminator. The system
  // itself counts a null that directly follows the data (Windows NT does, and
  // Wine with it), so the stored size is the text, or the text and one null.
  DWORD type = 0;
  std::vector<BYTE> bytes;
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, path, L"Home", &type, &bytes));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  const std::wstring expected = L"%SystemRoot%\\x";
  ASSERT_GE(bytes.size(), expected.size() * sizeof(wchar_t));
  EXPECT_LE(bytes.size(), (expected.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(0, std::memcmp(bytes.data(), expected.c_str(), expected.size() * sizeof(wchar_t)));

  wchar_t text[64];
  uint32_t count = 64;
  ASSERT_EQ(kOk, ReadRegString(&ref, text, &count));
  EXPECT_STREQ(expected.c_str(), text);
  // The count is one more than the stored characters: for these 14 characters, 15 when stored
  // without a null and 16 when the system kept one.
  EXPECT_EQ(bytes.size() / sizeof(wchar_t) + 1, count);
}

TEST_F(RegistryOpsTest, SubkeyStartingWithBackslashIsRefused) {
  const std::wstring path = L"\\" + Path(L"x");
  RegValueRef ref = Ref(HKEY_CURRENT_USER, path);
  EXPECT_EQ(kErrGeneral, WriteString(ref, L"v"));
}

TEST_F(RegistryOpsTest, ReadStringTwoCallProtocol) {
  const std::wstring path = Path(L"read");
  RegValueRef ref = Ref(HKEY_CURRENT_USER, path, L"DisplayVersion");
  // Stored with its terminator, as most writers do: 9 characters read, so 10
  // are needed with the one the reader adds.
  const wchar_t kVersion[] = L"6.2.5.12";
  // sizeof kVersion includes the terminator, so 9 wide characters (18 bytes) are stored.
  ASSERT_EQ(kOk, WriteRegValue(ref, REG_SZ, reinterpret_cast<const BYTE*>(kVersion), sizeof kVersion));

  uint32_t count = 0;
  // A null buffer asks only for the size needed.
  ASSERT_EQ(kOk, ReadRegString(&ref, nullptr, &count));
  EXPECT_EQ(10u, count);
  wchar_t small[9];
  count = 9;
  // A buffer that is too small fails but still reports the needed count, so the caller can retry
  // with 10.
  EXPECT_EQ(kErrBufferTooSmall, ReadRegString(&ref, small, &count));
  EXPECT_EQ(10u, count);
  wchar_t exact[10];
  count = 10;
  ASSERT_EQ(kOk, ReadRegString(&ref, exact, &count));
  EXPECT_STREQ(L"6.2.5.12", exact);

  // A null ref or a null count is refused with kErrInvalidArg.
  EXPECT_EQ(kErrInvalidArg, ReadRegString(nullptr, exact, &count));
  EXPECT_EQ(kErrInvalidArg, ReadRegString(&ref, exact, nullptr));
  ref.valueName = L"Missing";
  // A missing value and a missing key both answer 2.
  EXPECT_EQ(2u, ReadRegString(&ref, exact, &count));
  const std::wstring missingKey = Path(L"nothing");
  ref.subKey = missingKey.c_str();
  EXPECT_EQ(2u, ReadRegString(&ref, exact, &count));
}

TEST_F(RegistryOpsTest, DwordsAndValueDeletion) {
  const std::wstring path = Path(L"dword");
  RegValueRef ref = Ref(HKEY_CURRENT_USER, path, L"Count");
  const DWORD sixteen = 16;
  // Writes the 4 bytes of a native DWORD, which ReadRegDword reads back as 16.
  ASSERT_EQ(kOk, WriteRegValue(ref, REG_DWORD, reinterpret_cast<const BYTE*>(&sixteen), 4));
  DWORD read = 0;
  ASSERT_EQ(kOk, ReadRegDword(&ref, &read));
  EXPECT_EQ(16u, read);
  EXPECT_EQ(kErrInvalidArg, ReadRegDword(&ref, nullptr));

  EXPECT_EQ(kOk, DeleteRegValue(ref));
  // Deleting the same value twice answers 2 the second time, and a read of it then answers 2 as
  // well.
  EXPECT_EQ(2u, DeleteRegValue(ref));
  EXPECT_EQ(2u, ReadRegDword(&ref, &read));
  ref.valueName = L"";
  // An empty value name is refused with kErrInvalidArg.
  EXPECT_EQ(kErrInvalidArg, DeleteRegValue(ref));
  const std::wstring missingKey = Path(L"nothing");
  ref.subKey = missingKey.c_str();
  ref.valueName = L"Count";
  // A missing key answers the same 2 as a missing value.
  EXPECT_EQ(2u, DeleteRegValue(ref));
}

TEST_F(RegistryOpsTest, TreeDeletionTakesEveryLevel) {
  const std::wstring top = Path(L"tree");
  // Deeper keys are written first and tree last. Every level holds a value, so the deletion has to
  // clear keys that have both values and subkeys.
  for (const wchar_t* tail : {L"tree\\one\\a\\x", L"tree\\one\\b", L"tree\\two\\c\\d\\e", L"tree"}) {
    const std::wstring path = Path(tail);
    RegValueRef ref = Ref(HKEY_CURRENT_USER, path, L"v");
    ASSERT_EQ(kOk, WriteString(ref, tail));
  }
  // treehouse begins with the text "tree"; it must survive, so deletion must match whole key
  // names, not text prefixes.
  const std::wstring sibling = Path(L"treehouse");
  RegValueRef keep = Ref(HKEY_CURRENT_USER, sibling);
  ASSERT_EQ(kOk, WriteString(keep, L"stays"));

  EXPECT_EQ(kOk, DeleteRegKeyTree(HKEY_CURRENT_USER, top.c_str(), false));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, top));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, sibling));
  // A second deletion answers 2, and an empty path is refused with kErrInvalidArg instead of
  // addressing the root key itself.
  EXPECT_EQ(2u, DeleteRegKeyTree(HKEY_CURRENT_USER, top.c_str(), false));
  EXPECT_EQ(kErrInvalidArg, DeleteRegKeyTree(HKEY_CURRENT_USER, L"", false));
}

// A key whose path is longer than 1024 characters, next to a sibling named
// like that path cut at 1023 characters: deleting the long one must never
// walk into the sibling.
TEST_F(RegistryOpsTest, LongPathsAreNotCutIntoAnotherKeysName) {
  std::wstring parent = Path(L"deep");
  while (parent.size() + 201 < 1000) parent += L"\\" + std::wstring(200, L'k');
  const std::wstring target = parent + L"\\" + std::wstring(250, L't');
  // parent has at most 999 characters, so cutting target at 1023 falls among the t's: sibling is a
  // key next to target, named with a shorter run of t's.
  const std::wstring sibling = target.substr(0, 1023);
  ASSERT_GT(sibling.size(), parent.size() + 1) << "the cut falls inside the last name";

  // Both get a child key, so both are trees and the deletion has subkeys to walk.
  for (const std::wstring& key : {target + L"\\child", sibling + L"\\child"}) {
    RegValueRef ref = Ref(HKEY_CURRENT_USER, key, L"v");
    ASSERT_EQ(kOk, WriteString(ref, L"x"));
  }
  EXPECT_EQ(kOk, DeleteRegKeyTree(HKEY_CURRENT_USER, target.c_str(), false));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, target));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, sibling + L"\\child"));

  const std::wstring top = Path(L"deep");
  // Deleting the whole deep chain also serves as the cleanup of these long paths.
  EXPECT_EQ(kOk, DeleteRegKeyTree(HKEY_CURRENT_USER, top.c_str(), false));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, top));
}

// A symbolic link in the tree, or the tree itself a link, to a key beside it
// that has values and a subkey: the link goes, the key it leads to stays.
TEST_F(RegistryOpsTest, TreeDeletionDeletesLinksNotWhatTheyLeadTo) {
  // The cases put the link directly below the deleted tree, several levels below it, or make the
  // tree itself the link.
  const struct {
    const wchar_t* name;
    const wchar_t* link;  // below the case's key, as the tree
    const wchar_t* tree;
  } cases[] = {
      {L"child", L"tree\\link", L"tree"},
      {L"deeper", L"tree\\a\\b\\link", L"tree"},
      {L"itself", L"link", L"link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring base = std::wstring(c.name) + L"\\";
    const std::wstring target = Path((base + L"target").c_str());
    const std::wstring inner = target + L"\\inner";
    const std::wstring link = Path((base + c.link).c_str());
    const std::wstring tree = Path((base + c.tree).c_str());
    // target, inner, the link's parent and the tree are each created with a value. In the "itself"
    // case the tree is the link, so it is skipped here and created only as a link.
    for (const std::wstring& key : {target, inner, link.substr(0, link.rfind(L'\\')), tree}) {
      if (key == link) continue;
      RegValueRef ref = Ref(HKEY_CURRENT_USER, key, L"v");
      ASSERT_EQ(kOk, WriteString(ref, L"kept"));
    }
    ASSERT_TRUE(registry_test::CreateLinkKey(HKEY_CURRENT_USER, link, target));
    DWORD type = 0;
    std::vector<BYTE> bytes;
    // Reading v through the link shows that it leads to target before anything is deleted.
    ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, link, L"v", &type, &bytes)) << "the link leads on";

    EXPECT_EQ(kOk, DeleteRegKeyTree(HKEY_CURRENT_USER, tree.c_str(), false));
    // KeyOrLinkExists opens a link itself rather than following it, so this checks that the link
    // is gone, while target and inner must keep their values.
    EXPECT_FALSE(registry_test::KeyOrLinkExists(HKEY_CURRENT_USER, tree));
    EXPECT_TRUE(RawValue(HKEY_CURRENT_USER, target, L"v", &type, &bytes));
    EXPECT_TRUE(RawValue(HKEY_CURRENT_USER, inner, L"v", &type, &bytes));
    // Whatever happened, no link may outlive the test key.
    (void)registry_test::DeleteLinkKey(HKEY_CURRENT_USER, link);
  }
}

// A lookup that fails and leaves the last error at 0, as some system calls
// do.
FARPROC WINAPI LookUpNothingSilently(HMODULE, LPCSTR) {
  ::SetLastError(ERROR_SUCCESS);
  return nullptr;
}

TEST_F(RegistryOpsTest, AFailureWithoutAReasonIsStillAFailure) {
  // The skip message states that on 32-bit Windows DeleteRegKey deletes without a lookup.
  if (!test_env::InWin64Prefix()) GTEST_SKIP() << "32-bit Windows deletes keys without a lookup";
  const std::wstring path = Path(L"kept");
  RegValueRef ref = Ref(HKEY_CURRENT_USER, path, L"v");
  ASSERT_EQ(kOk, WriteString(ref, L"x"));
  // The lookup passed as the last argument fails with last error 0; DeleteRegKey must still answer
  // kErrGeneral, and the key must remain.
  EXPECT_EQ(kErrGeneral, DeleteRegKey(HKEY_CURRENT_USER, path.c_str(), false, LookUpNothingSilently));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path));
}

TEST_F(RegistryOpsTest, ViewsAreSeparateOnlyOn64BitWindows) {
  const std::wstring path = Path(L"view");
  for (bool use64 : {false, true}) {
    SCOPED_TRACE(use64 ? "64-bit view" : "32-bit view");
    // The same path gets in32 written through the 32-bit view and in64 through the 64-bit view.
    RegValueRef ref = Ref(HKEY_LOCAL_MACHINE, path, use64 ? L"in64" : L"in32", use64);
    ASSERT_EQ(kOk, WriteString(ref, L"x"));
  }
  DWORD type;
  std::vector<BYTE> bytes;
  const bool split = test_env::InWin64Prefix();
  EXPECT_TRUE(RawValue(HKEY_LOCAL_MACHINE, path, L"in32", &type, &bytes, KEY_WOW64_32KEY));
  EXPECT_TRUE(RawValue(HKEY_LOCAL_MACHINE, path, L"in64", &type, &bytes, KEY_WOW64_64KEY));
  // On 64-bit Windows each value is absent from the other view; on 32-bit Windows the test expects
  // both flags to reach the one view, so both reads succeed.
  EXPECT_EQ(!split, RawValue(HKEY_LOCAL_MACHINE, path, L"in32", &type, &bytes, KEY_WOW64_64KEY));
  EXPECT_EQ(!split, RawValue(HKEY_LOCAL_MACHINE, path, L"in64", &type, &bytes, KEY_WOW64_32KEY));

  // Deletion with use64 true removes the key in the 64-bit view; a copy in the 32-bit view remains
  // only where the views are separate, and TestKey deletes it later.
  EXPECT_EQ(kOk, DeleteRegKeyTree(HKEY_LOCAL_MACHINE, path.c_str(), true));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY));
  EXPECT_EQ(split, KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY));
}

}  // namespace
