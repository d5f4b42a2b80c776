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

namespace {

constexpr DWORD kUser = CERT_SYSTEM_STORE_CURRENT_USER;
constexpr DWORD kMachine = CERT_SYSTEM_STORE_LOCAL_MACHINE;

// Store names of this process only: the two prefixes run side by side, and so
// do other test programs in the same prefix.
std::wstring UniqueStoreName(const wchar_t* tag) {
  return std::wstring(L"SetupCertTest-") + tag + L"-" + std::to_wstring(::GetCurrentProcessId());
}

bool SameBytes(PCCERT_CONTEXT cert, const std::vector<uint8_t>& der) {
  return cert->cbCertEncoded == der.size() &&
         std::memcmp(cert->pbCertEncoded, der.data(), der.size()) == 0;
}

// One location's registry store, without the other location that the
// system store of the current user may show as well.
ScopedCertStore OpenRegistryStore(DWORD location, const wchar_t* name, DWORD flags) {
  return ScopedCertStore(
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, location | flags, name));
}

int CopiesIn(DWORD location, const wchar_t* name, const std::vector<uint8_t>& der) {
  ScopedCertStore store =
      OpenRegistryStore(location, name, CERT_STORE_READONLY_FLAG | CERT_STORE_OPEN_EXISTING_FLAG);
  if (!store) return 0;
  int copies = 0;
  PCCERT_CONTEXT cert = nullptr;
  while ((cert = ::CertEnumCertificatesInStore(store.Get(), cert)) != nullptr) {
    if (SameBytes(cert, der)) ++copies;
  }
  return copies;
}

void DeleteFrom(DWORD location, const wchar_t* name, const std::vector<uint8_t>& der) {
  ScopedCertStore store = OpenRegistryStore(location, name, CERT_STORE_OPEN_EXISTING_FLAG);
  if (!store) return;
  ScopedCertContext cert(::CertEnumCertificatesInStore(store.Get(), nullptr));
  while (cert) {
    if (SameBytes(cert.Get(), der) &&
        ::CertDeleteCertificateFromStore(::CertDuplicateCertificateContext(cert.Get()))) {
      cert.Reset(::CertEnumCertificatesInStore(store.Get(), nullptr));
      continue;
    }
    cert.Reset(::CertEnumCertificatesInStore(store.Get(), cert.Release()));
  }
}

std::wstring StoreKeyPath(const std::wstring& name) {
  return L"Software\\Microsoft\\SystemCertificates\\" + name;
}

// Opening a user store of a new name may also make a machine store of that
// name (Wine does), so both go. Wine 8's CertUnregisterSystemStore leaves the
// key behind, so the key itself is deleted.
void DeleteStore(const std::wstring& name) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    ::RegDeleteTreeW(root, StoreKeyPath(name).c_str());
  }
}

bool UserStoreKeyExists(const std::wstring& name) {
  ScopedRegKey key;
  return ::RegOpenKeyExW(HKEY_CURRENT_USER, StoreKeyPath(name).c_str(), 0, KEY_READ,
                         key.Receive()) == ERROR_SUCCESS;
}

// A directory of this process for certificate files.
class CertFiles : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(0u, ::GetTempPathW(MAX_PATH, temp));
    dir_ = std::wstring(temp) + L"setup-cert-test-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(dir_.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(dir_.c_str());
    for (const std::wstring& store : stores_) DeleteStore(store);
  }

  std::wstring WriteFile(const wchar_t* name, const std::vector<uint8_t>& bytes) {
    const std::wstring path = dir_ + L"\\" + name;
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file);
    DWORD written = 0;
    if (!bytes.empty()) {
      EXPECT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr));
    }
    files_.push_back(path);
    return path;
  }
  std::wstring WriteFixture(const char* fixture) {
    const std::wstring name(fixture, fixture + std::strlen(fixture));
    return WriteFile(name.c_str(), Fixture(fixture));
  }
  std::wstring NewStore(const wchar_t* tag) {
    stores_.push_back(UniqueStoreName(tag));
    DeleteStore(stores_.back());
    return stores_.back();
  }

  std::wstring dir_;
  std::vector<std::wstring> files_;
  std::vector<std::wstring> stores_;
};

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
    const DWORD other = c.location == kUser ? kMachine : kUser;
    DeleteFrom(c.location, c.store, der);  // left by a run that was stopped
    ASSERT_EQ(0, CopiesIn(c.location, c.store, der)) << shown;
    EXPECT_EQ(kOk, AddCertificateFile(path.c_str(), c.given)) << shown;
    EXPECT_EQ(1, CopiesIn(c.location, c.store, der)) << shown;
    EXPECT_EQ(0, CopiesIn(other, c.store, der)) << shown;
    DeleteFrom(c.location, c.store, der);
  }
}

TEST_F(CertFiles, AnUnknownNameMakesAUserStore) {
  const std::wstring store = NewStore(L"new");
  const std::vector<uint8_t> der = Fixture("rsa2048-sha256.der");
  ASSERT_FALSE(UserStoreKeyExists(store));
  EXPECT_EQ(kOk, AddCertificateFile(WriteFixture("rsa2048-sha256.der").c_str(), store.c_str()));
  EXPECT_TRUE(UserStoreKeyExists(store));
  EXPECT_EQ(1, CopiesIn(kUser, store.c_str(), der));
}

TEST_F(CertFiles, AddingTwiceLeavesOneCopy) {
  const std::wstring store = NewStore(L"twice");
  const std::vector<uint8_t> der = Fixture("sm2-sm3.der");
  const std::wstring path = WriteFixture("sm2-sm3.der");
  EXPECT_EQ(kOk, AddCertificateFile(path.c_str(), store.c_str()));
  EXPECT_EQ(kOk, AddCertificateToStore(der.data(), static_cast<uint32_t>(der.size()),
                                       store.c_str()));
  EXPECT_EQ(1, CopiesIn(kUser, store.c_str(), der));
}

TEST_F(CertFiles, APemFileFailsWithTheSystemError) {
  const std::wstring store = NewStore(L"pem");
  const ResultCode result =
      AddCertificateFile(WriteFixture("rsa2048-sha256.pem").c_str(), store.c_str());
  EXPECT_EQ(static_cast<ResultCode>(CRYPT_E_ASN1_BADTAG), result);
  EXPECT_EQ(0, CopiesIn(kUser, store.c_str(), Fixture("rsa2048-sha256.der")));
}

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
    EXPECT_EQ(c.expected, AddCertificateFile(c.path, store.c_str()))
        << (c.path ? std::string(c.path, c.path + wcslen(c.path)) : "(null)");
  }
}

// The file is opened sharing nothing, so a writer that holds it open wins.
TEST_F(CertFiles, AFileInUseIsNotRead) {
  const std::wstring store = NewStore(L"busy");
  const std::wstring path = WriteFixture("ec-p384.der");
  ScopedHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);
  EXPECT_EQ(static_cast<ResultCode>(ERROR_SHARING_VIOLATION),
            AddCertificateFile(path.c_str(), store.c_str()));
}

TEST_F(CertFiles, BytesThatAreNoCertificate) {
  const std::wstring store = NewStore(L"bytes");
  const uint8_t garbage[] = {0x30, 0x03, 0x02, 0x01, 0x01};
  EXPECT_EQ(kErrInvalidArg, AddCertificateToStore(nullptr, 5, store.c_str()));
  EXPECT_EQ(kErrInvalidArg, AddCertificateToStore(garbage, 0, store.c_str()));
  const ResultCode result = AddCertificateToStore(garbage, sizeof(garbage), store.c_str());
  EXPECT_NE(kOk, result);
  EXPECT_FALSE(IsSetupErrorCode(result)) << std::hex << result;
}

// Certificates with key provider information, as a key provider leaves them.
struct KeyedCert {
  char id;
  const char* file;
  bool hasKeyInfo;
  const wchar_t* provider;
  const wchar_t* container;
  DWORD keySpec;
};

const KeyedCert kKeyedCerts[] = {
    {'A', "rsa2048-sha256.der", true, L"Test CSP", L"ContainerA", AT_KEYEXCHANGE},
    {'B', "sm2-sm3.der", true, L"Test CSP", L"ContainerB", AT_SIGNATURE},
    {'C', "ec-p256.der", true, L"Test CSP", L"ContainerC", 0},  // another curve, another usage
    {'D', "rsa-sha384.der", false, nullptr, nullptr, 0},        // an imported root
    {'E', "rsa-v1.der", true, L"Test CSP", L"ContainerE", AT_KEYEXCHANGE},
    {'F', "rsa-pss.der", true, nullptr, L"ContainerF", AT_SIGNATURE},
    {'G', "sm2-alg.der", true, L"Test CSP", nullptr, AT_KEYEXCHANGE},
};

ScopedCertContext WithKeyInfo(const KeyedCert& keyed) {
  const std::vector<uint8_t> der = Fixture(keyed.file);
  ScopedCertContext cert(::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size())));
  EXPECT_TRUE(cert) << keyed.file;
  if (cert && keyed.hasKeyInfo) {
    CRYPT_KEY_PROV_INFO info = {};
    info.pwszContainerName = const_cast<wchar_t*>(keyed.container);
    info.pwszProvName = const_cast<wchar_t*>(keyed.provider);
    info.dwProvType = PROV_RSA_FULL;
    info.dwKeySpec = keyed.keySpec;
    EXPECT_TRUE(::CertSetCertificateContextProperty(cert.Get(), CERT_KEY_PROV_INFO_PROP_ID, 0,
                                                    &info))
        << keyed.file;
  }
  return cert;
}

void AddKeyedCerts(HCERTSTORE store) {
  for (const KeyedCert& keyed : kKeyedCerts) {
    ScopedCertContext cert = WithKeyInfo(keyed);
    EXPECT_TRUE(::CertAddCertificateContextToStore(store, cert.Get(),
                                                   CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        << keyed.file;
  }
}

// The ids of the keyed certificates a store holds, in order.
std::string IdsIn(HCERTSTORE store) {
  std::string ids;
  PCCERT_CONTEXT cert = nullptr;
  while ((cert = ::CertEnumCertificatesInStore(store, cert)) != nullptr) {
    for (const KeyedCert& keyed : kKeyedCerts) {
      if (SameBytes(cert, Fixture(keyed.file))) ids += keyed.id;
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string IdsInUserStore(const std::wstring& name) {
  ScopedCertStore store = OpenRegistryStore(kUser, name.c_str(), CERT_STORE_READONLY_FLAG);
  return store ? IdsIn(store.Get()) : "(no store)";
}

class RemoveCertificatesTest : public testing::Test {
 protected:
  void SetUp() override { DeleteStore(store_); }
  void TearDown() override { DeleteStore(store_); }

  void FillStore() {
    DeleteStore(store_);
    ScopedCertStore store = OpenRegistryStore(kUser, store_.c_str(), 0);
    ASSERT_TRUE(store);
    AddKeyedCerts(store.Get());
  }

  const std::wstring store_ = UniqueStoreName(L"remove");
};

constexpr uint32_t kRsa = kCertTypeRsa;
constexpr uint32_t kSm2 = kCertTypeSm2;
constexpr uint32_t kExchange = kKeyUsageExchange;
constexpr uint32_t kSignature = kKeyUsageSignature;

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
    FillStore();
    ASSERT_EQ("ABCDEFG", IdsInUserStore(store_));
    EXPECT_EQ(kOk, RemoveCertificates(c.types, c.usages, c.provider, c.container, store_.c_str()));
    EXPECT_EQ(c.kept, IdsInUserStore(store_))
        << "types " << c.types << ", usages " << c.usages << ", provider "
        << (c.provider ? "given" : "none") << ", container " << (c.container ? "given" : "none");
  }
}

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
  ScopedCertStore both(::CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  ASSERT_TRUE(readOnly && memory && both);
  AddKeyedCerts(memory.Get());
  ASSERT_TRUE(::CertAddStoreToCollection(both.Get(), readOnly.Get(), 0, 0));
  ASSERT_TRUE(::CertAddStoreToCollection(both.Get(), memory.Get(),
                                         CERT_PHYSICAL_STORE_ADD_ENABLE_FLAG, 1));

  const CertSelection all = {kRsa | kSm2, kExchange | kSignature, nullptr, nullptr};
  EXPECT_EQ(6u, RemoveSelectedCertificates(both.Get(), all));
  EXPECT_EQ("D", IdsIn(memory.Get()));
  EXPECT_EQ("ABCDEFG", IdsIn(readOnly.Get()));

  // With only failing deletions the walk ends all the same.
  EXPECT_EQ(0u, RemoveSelectedCertificates(readOnly.Get(), all));
  EXPECT_EQ("ABCDEFG", IdsIn(readOnly.Get()));
}

}  // namespace
