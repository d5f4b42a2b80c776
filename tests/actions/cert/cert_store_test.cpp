/*
 * Tests adding DER certificates, from a file or from bytes, to system certificate stores, and
 * removing certificates selected by key type, key usage, provider and container. The CertFiles
 * fixture writes fixture bytes into a per-process temporary directory and records each file and
 * store name it hands out, so TearDown removes the files, the directory and both locations' keys
 * of those stores. Checks look into one location's registry store at a time and match certificates
 * by their encoded bytes. RemoveCertificatesTest refills a uniquely named user store with the
 * seven keyed certificates before each case and reads back the sorted ids that remain.
 */
#include "actions/cert/win/cert_store.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "cert_fixtures.h"
#include "cert_test_support.h"

namespace {

using namespace cert_test;

// A directory of this process for certificate files.
class CertFiles : public testing::Test {
 protected:
  // The directory name carries the process id, so test programs running side by side never share
  // it.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(0u, ::GetTempPathW(MAX_PATH, temp));
    dir_ = std::wstring(temp) + L"setup-cert-test-" + std::to_wstring(::GetCurrentProcessId());
    // A directory left by a stopped run of a process with the same id is reused rather than
    // failing the test.
    ASSERT_TRUE(::CreateDirectoryW(dir_.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    // Files go first because RemoveDirectoryW only removes an empty directory; stores are deleted
    // last, in both locations.
    for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(dir_.c_str());
    for (const std::wstring& store : stores_) DeleteStore(store);
  }

  // Creates or truncates `name` inside dir_, and records the path even if creation failed, so
  // TearDown always tries to delete it. The handle closes when `file` leaves scope at return, so
  // the bytes are on disk before a caller opens the path.
  std::wstring WriteFile(const wchar_t* name, const std::vector<uint8_t>& bytes) {
    const std::wstring path = dir_ + L"\\" + name;
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file);
    DWORD written = 0;
    // An empty vector skips the write and leaves a zero-length file, which FileErrors uses to get
    // kErrBadData.
    if (!bytes.empty()) {
      EXPECT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr));
    }
    files_.push_back(path);
    return path;
  }
  std::wstring WriteFixture(const char* fixture) {
    // Widens the narrow fixture name one char at a time, which keeps ASCII names unchanged.
    const std::wstring name(fixture, fixture + std::strlen(fixture));
    return WriteFile(name.c_str(), Fixture(fixture));
  }
  std::wstring NewStore(const wchar_t* tag) {
    // The name is recorded before anything can fail, so TearDown removes the store the test
    // creates, and the delete below clears one left behind by an earlier run.
    stores_.push_back(UniqueStoreName(tag));
    DeleteStore(stores_.back());
    return stores_.back();
  }

  std::wstring dir_;
  std::vector<std::wstring> files_;
  std::vector<std::wstring> stores_;
};

// A null or empty name, or "my" in any letter case, lands in the user's MY store; ROOT, TRUST and
// CA land in the machine location under their upper-case names.
TEST_F(CertFiles, StoreNamesAndTheirLocations) {
  const std::vector<uint8_t> der = Fixture("ec-p256.der");
  const std::wstring path = WriteFixture("ec-p256.der");
  struct Case {
    const wchar_t* given;
    DWORD location;
    const wchar_t* store;
  } cases[] = {
      {nullptr, kUser, L"MY"},    {L"", kUser, L"MY"},          {L"my", kUser, L"MY"},
      {L"root", kMachine, L"ROOT"}, {L"ROOT", kMachine, L"ROOT"}, {L"rOoT", kMachine, L"ROOT"},
      {L"Trust", kMachine, L"TRUST"}, {L"ca", kMachine, L"CA"},
  };
  for (const Case& c : cases) {
    const wchar_t* shown = c.given ? c.given : L"(none)";
    // The same store name in the opposite location must stay empty: for "root" the copy must be in
    // the machine ROOT store and not the user's.
    const DWORD other = c.location == kUser ? kMachine : kUser;
    DeleteFrom(c.location, c.store, der);  // left by a run that was stopped
    // Starting from zero copies means that the count of one after the add comes from this add
    // alone.
    ASSERT_EQ(0, CopiesIn(c.location, c.store, der)) << shown;
    EXPECT_EQ(kOk, AddCertificateFile(path.c_str(), c.given)) << shown;
    EXPECT_EQ(1, CopiesIn(c.location, c.store, der)) << shown;
    EXPECT_EQ(0, CopiesIn(other, c.store, der)) << shown;
    // Removed again, so the next case, which may name the same store, starts from zero.
    DeleteFrom(c.location, c.store, der);
  }
}

TEST_F(CertFiles, AnUnknownNameMakesAUserStore) {
  const std::wstring store = NewStore(L"new");
  const std::vector<uint8_t> der = Fixture("rsa2048-sha256.der");
  // The key must be absent first, so its presence afterwards proves that the add created it.
  ASSERT_FALSE(UserStoreKeyExists(store));
  EXPECT_EQ(kOk, AddCertificateFile(WriteFixture("rsa2048-sha256.der").c_str(), store.c_str()));
  EXPECT_TRUE(UserStoreKeyExists(store));
  EXPECT_EQ(1, CopiesIn(kUser, store.c_str(), der));
}

// The first add goes through the file path and the second through the bytes path, so a duplicate
// is recognized across the two entry points and only one copy is stored.
TEST_F(CertFiles, AddingTwiceLeavesOneCopy) {
  const std::wstring store = NewStore(L"twice");
  const std::vector<uint8_t> der = Fixture("sm2-sm3.der");
  const std::wstring path = WriteFixture("sm2-sm3.der");
  EXPECT_EQ(kOk, AddCertificateFile(path.c_str(), store.c_str()));
  EXPECT_EQ(kOk, AddCertificateToStore(der.data(), static_cast<uint32_t>(der.size()),
                                       store.c_str()));
  EXPECT_EQ(1, CopiesIn(kUser, store.c_str(), der));
}

// PEM text is not DER: the decoder's ASN.1 error code is passed through unchanged as the result,
// and nothing is stored.
TEST_F(CertFiles, APemFileFailsWithTheSystemError) {
  const std::wstring store = NewStore(L"pem");
  const ResultCode result =
      AddCertificateFile(WriteFixture("rsa2048-sha256.pem").c_str(), store.c_str());
  EXPECT_EQ(static_cast<ResultCode>(CRYPT_E_ASN1_BADTAG), result);
  EXPECT_EQ(0, CopiesIn(kUser, store.c_str(), Fixture("rsa2048-sha256.der")));
}

// A missing file and a missing directory both map to kWinErrFileNotFound, a zero-length file gives
// kErrBadData, and a directory gives the raw ERROR_ACCESS_DENIED.
TEST_F(CertFiles, FileErrors) {
  const std::wstring store = NewStore(L"files");
  const std::wstring empty = WriteFile(L"empty.der", {});
  const std::wstring missing = dir_ + L"\\missing.der";
  const std::wstring missingDir = dir_ + L"\\no such dir\\cert.der";
  struct Case {
    const wchar_t* path;
    ResultCode expected;
  } cases[] = {
      {nullptr, kErrInvalidArg},
      {L"", kErrInvalidArg},
      {missing.c_str(), kWinErrFileNotFound},
      {missingDir.c_str(), kWinErrFileNotFound},
      {empty.c_str(), kErrBadData},
      {dir_.c_str(), ERROR_ACCESS_DENIED},  // a directory cannot be read as a file
  };
  for (const Case& c : cases) {
    // The wide path is narrowed one char at a time only for the failure message.
    EXPECT_EQ(c.expected, AddCertificateFile(c.path, store.c_str()))
        << (c.path ? std::string(c.path, c.path + wcslen(c.path)) : "(null)");
  }
}

// The file is opened sharing nothing, so a writer that holds it open wins.
TEST_F(CertFiles, AFileInUseIsNotRead) {
  const std::wstring store = NewStore(L"busy");
  const std::wstring path = WriteFixture("ec-p384.der");
  // The writer lets others read but not write; an open that shares nothing conflicts with its
  // write access, so the sharing violation becomes the result.
  ScopedHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);
  EXPECT_EQ(static_cast<ResultCode>(ERROR_SHARING_VIOLATION),
            AddCertificateFile(path.c_str(), store.c_str()));
}

TEST_F(CertFiles, BytesThatAreNoCertificate) {
  const std::wstring store = NewStore(L"bytes");
  const uint8_t garbage[] = {0x30, 0x03, 0x02, 0x01, 0x01};
  // A null buffer with a nonzero size, and a zero size with a valid buffer, are both rejected
  // before any decoding.
  EXPECT_EQ(kErrInvalidArg, AddCertificateToStore(nullptr, 5, store.c_str()));
  EXPECT_EQ(kErrInvalidArg, AddCertificateToStore(garbage, 0, store.c_str()));
  const ResultCode result = AddCertificateToStore(garbage, sizeof(garbage), store.c_str());
  EXPECT_NE(kOk, result);
  // These few bytes decode as no certificate, and the failure must be a system code rather than
  // one of the setup's own codes.
  EXPECT_FALSE(IsSetupErrorCode(result)) << std::hex << result;
}

class RemoveCertificatesTest : public testing::Test {
 protected:
  void SetUp() override { DeleteStore(store_); }
  void TearDown() override { DeleteStore(store_); }

  void FillStore() { FillKeyedUserStore(store_); }

  // Initialised once per test object, so SetUp and TearDown delete the same name and leftovers
  // from an interrupted run are cleared first.
  const std::wstring store_ = UniqueStoreName(L"remove");
};

// Short aliases keep the case table below on single lines.
constexpr uint32_t kRsa = kCertTypeRsa;
constexpr uint32_t kSm2 = kCertTypeSm2;
constexpr uint32_t kExchange = kKeyUsageExchange;
constexpr uint32_t kSignature = kKeyUsageSignature;

// Worked case: RSA with both usages removes A, E and F (counted as RSA) and C (another curve), and
// keeps B and G (SM2) and D, which has no key information and is never removed, giving "BDG". With
// only exchange, A, C, E and G go, giving "BDF".
TEST_F(RemoveCertificatesTest, SelectsByTypeUsageProviderAndContainer) {
  struct Case {
    uint32_t types;
    uint32_t usages;
    const wchar_t* provider;
    const wchar_t* container;
    const char* kept;
  } cases[] = {
      // "RSA" keeps SM2; failures to decode (E, F) count as RSA; other curves always go.
      {kRsa, kExchange | kSignature, nullptr, nullptr, "BDG"},
      {kRsa | kSm2, kExchange | kSignature, nullptr, nullptr, "D"},
      {kSm2, kExchange | kSignature, nullptr, nullptr, "ADEF"},
      {0, kExchange | kSignature, nullptr, nullptr, "ABDEFG"},
      {kRsa | kSm2, kExchange, nullptr, nullptr, "BDF"},
      {kRsa | kSm2, kSignature, nullptr, nullptr, "ADEG"},
      // Names ignore letter case; a wanted name that the information lacks does not match.
      {kRsa | kSm2, kExchange | kSignature, L"test csp", nullptr, "DF"},
      {kRsa | kSm2, kExchange | kSignature, nullptr, L"CONTAINERb", "ACDEFG"},
      {kRsa | kSm2, kExchange | kSignature, L"TEST CSP", L"containera", "BCDEFG"},
      {kRsa | kSm2, kExchange | kSignature, L"Other CSP", nullptr, "ABCDEFG"},
  };
  for (const Case& c : cases) {
    // FillKeyedUserStore deletes the store first, so the removals of one case never carry into the
    // next.
    FillStore();
    // Every case starts from all seven certificates, so `kept` alone shows what the call removed.
    ASSERT_EQ("ABCDEFG", IdsInUserStore(store_));
    EXPECT_EQ(kOk, RemoveCertificates(c.types, c.usages, c.provider, c.container, store_.c_str()));
    // Wide names are shown only as "given" or "none".
    EXPECT_EQ(c.kept, IdsInUserStore(store_))
        << "types " << c.types << ", usages " << c.usages << ", provider "
        << (c.provider ? "given" : "none") << ", container " << (c.container ? "given" : "none");
  }
}

// The store was deleted in SetUp, so the removal walks an empty store and must still answer kOk.
TEST_F(RemoveCertificatesTest, AnEmptyStoreAnswersZero) {
  EXPECT_EQ(kOk, RemoveCertificates(kRsa | kSm2, kExchange | kSignature, nullptr, nullptr,
                                    store_.c_str()));
  EXPECT_EQ("", IdsInUserStore(store_));
}

// A store whose deletions fail: the walk ends, and the deletions that can be
// made are made. The collection holds a read-only registry store, where
// deleting fails, and a memory store, where it works.
TEST_F(RemoveCertificatesTest, FailedDeletionsDoNotStopOrLoopTheWalk) {
  FillStore();
  ScopedCertStore readOnly = OpenRegistryStore(kUser, store_.c_str(), CERT_STORE_READONLY_FLAG);
  ScopedCertStore memory(::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  // The read-only store is added with priority 0 and without the enable flag; the memory store is
  // added with CERT_PHYSICAL_STORE_ADD_ENABLE_FLAG and priority 1.
  ScopedCertStore both(::CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  ASSERT_TRUE(readOnly && memory && both);
  AddKeyedCerts(memory.Get());
  ASSERT_TRUE(::CertAddStoreToCollection(both.Get(), readOnly.Get(), 0, 0));
  ASSERT_TRUE(::CertAddStoreToCollection(both.Get(), memory.Get(),
                                         CERT_PHYSICAL_STORE_ADD_ENABLE_FLAG, 1));

  const CertSelection all = {kRsa | kSm2, kExchange | kSignature, nullptr, nullptr};
  // Six is seven keyed certificates minus D, which has no key information; the count includes only
  // deletions that succeeded, which happen in the memory store alone.
  EXPECT_EQ(6u, RemoveSelectedCertificates(both.Get(), all));
  EXPECT_EQ("D", IdsIn(memory.Get()));
  // The read-only registry store keeps all seven, so every failed deletion left its certificate in
  // place.
  EXPECT_EQ("ABCDEFG", IdsIn(readOnly.Get()));

  // With only failing deletions the walk ends all the same.
  EXPECT_EQ(0u, RemoveSelectedCertificates(readOnly.Get(), all));
  EXPECT_EQ("ABCDEFG", IdsIn(readOnly.Get()));
}

}  // namespace
