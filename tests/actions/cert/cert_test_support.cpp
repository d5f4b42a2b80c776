/*
 * Helpers that look into and change one location's registry certificate store, and that build the
 * seven keyed certificates which the removal tests select among. Stores are opened with the
 * system-registry provider, so only the named location is seen, and certificates are matched by
 * comparing their encoded bytes with a fixture. Store names carry the process id, and DeleteStore
 * removes the store's registry key under both roots, so a test can start and end without any store
 * of its name.
 */
#include "cert_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/win/scoped_handle.h"
#include "cert_fixtures.h"

namespace cert_test {

std::wstring UniqueStoreName(const wchar_t* tag) {
  // For example, tag "new" in process 4242 gives "SetupCertTest-new-4242".
  return std::wstring(L"SetupCertTest-") + tag + L"-" + std::to_wstring(::GetCurrentProcessId());
}

bool SameBytes(PCCERT_CONTEXT cert, const std::vector<uint8_t>& der) {
  // The sizes are compared first, so memcmp never reads past the end of either buffer.
  return cert->cbCertEncoded == der.size() &&
         std::memcmp(cert->pbCertEncoded, der.data(), der.size()) == 0;
}

ScopedCertStore OpenRegistryStore(DWORD location, const wchar_t* name, DWORD flags) {
  // The location and the extra flags are ORed into one flags word, and the store name is passed as
  // the provider parameter.
  return ScopedCertStore(
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, location | flags, name));
}

int CopiesIn(DWORD location, const wchar_t* name, const std::vector<uint8_t>& der) {
  ScopedCertStore store =
      OpenRegistryStore(location, name, CERT_STORE_READONLY_FLAG | CERT_STORE_OPEN_EXISTING_FLAG);
  if (!store) return 0;
  int copies = 0;
  PCCERT_CONTEXT cert = nullptr;
  // Passing the previous context back to CertEnumCertificatesInStore frees it, and the loop stops
  // only when enumeration returns null, so no context is left open.
  while ((cert = ::CertEnumCertificatesInStore(store.Get(), cert)) != nullptr) {
    if (SameBytes(cert, der)) ++copies;
  }
  return copies;
}

void DeleteFrom(DWORD location, const wchar_t* name, const std::vector<uint8_t>& der) {
  // A missing store means there is nothing to delete, and the open does not create one.
  ScopedCertStore store = OpenRegistryStore(location, name, CERT_STORE_OPEN_EXISTING_FLAG);
  if (!store) return;
  ScopedCertContext cert(::CertEnumCertificatesInStore(store.Get(), nullptr));
  while (cert) {
    if (SameBytes(cert.Get(), der) &&
        ::CertDeleteCertificateFromStore(::CertDuplicateCertificateContext(cert.Get()))) {
      // After a deletion the walk restarts from the first certificate, so every copy with these
      // bytes goes.
      cert.Reset(::CertEnumCertificatesInStore(store.Get(), nullptr));
      continue;
    }
    // Release hands the context to the enumeration, which frees it, so the scoped holder does not
    // free it a second time; a copy that could not be deleted is stepped over, so the walk still
    // ends.
    cert.Reset(::CertEnumCertificatesInStore(store.Get(), cert.Release()));
  }
}

static std::wstring StoreKeyPath(const std::wstring& name) {
  // A relative path, opened below HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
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
  // Only the user root is checked; the ScopedRegKey closes the key if the open succeeded.
  ScopedRegKey key;
  return ::RegOpenKeyExW(HKEY_CURRENT_USER, StoreKeyPath(name).c_str(), 0, KEY_READ,
                         key.Receive()) == ERROR_SUCCESS;
}

// Columns: id, fixture file, whether key provider information is set, provider, container, key
// spec. A null provider or container leaves that name out of the information.
const KeyedCert kKeyedCerts[] = {
    {'A', "rsa2048-sha256.der", true, L"Test CSP", L"ContainerA", AT_KEYEXCHANGE},
    {'B', "sm2-sm3.der", true, L"Test CSP", L"ContainerB", AT_SIGNATURE},
    {'C', "ec-p256.der", true, L"Test CSP", L"ContainerC", 0},  // another curve, another usage
    {'D', "rsa-sha384.der", false, nullptr, nullptr, 0},        // an imported root
    {'E', "rsa-v1.der", true, L"Test CSP", L"ContainerE", AT_KEYEXCHANGE},
    {'F', "rsa-pss.der", true, nullptr, L"ContainerF", AT_SIGNATURE},
    {'G', "sm2-alg.der", true, L"Test CSP", nullptr, AT_KEYEXCHANGE},
};

// The provider type is PROV_RSA_FULL for every entry; only the names and key spec differ between
// entries.
ScopedCertContext WithKeyInfo(const KeyedCert& keyed) {
  const std::vector<uint8_t> der = Fixture(keyed.file);
  ScopedCertContext cert(::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size())));
  EXPECT_TRUE(cert) << keyed.file;
  if (cert && keyed.hasKeyInfo) {
    CRYPT_KEY_PROV_INFO info = {};
    // The CRYPT_KEY_PROV_INFO fields are non-const pointers, so the table's constant strings are
    // cast.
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
    // CERT_STORE_ADD_REPLACE_EXISTING lets a store that already holds these certificates be
    // refilled with one copy of each.
    EXPECT_TRUE(::CertAddCertificateContextToStore(store, cert.Get(),
                                                   CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        << keyed.file;
  }
}

std::string IdsIn(HCERTSTORE store) {
  std::string ids;
  PCCERT_CONTEXT cert = nullptr;
  while ((cert = ::CertEnumCertificatesInStore(store, cert)) != nullptr) {
    for (const KeyedCert& keyed : kKeyedCerts) {
      // Certificates outside the table add no id; the fixture is read again for every comparison.
      if (SameBytes(cert, Fixture(keyed.file))) ids += keyed.id;
    }
  }
  // Sorting makes the result independent of the store's enumeration order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string IdsInUserStore(const std::wstring& name) {
  ScopedCertStore store = OpenRegistryStore(kUser, name.c_str(), CERT_STORE_READONLY_FLAG);
  // "(no store)" keeps a store that cannot be opened apart from an empty one, which gives "".
  return store ? IdsIn(store.Get()) : "(no store)";
}

// Counted from the array's definition in this file.
const size_t kKeyedCertCount = sizeof(kKeyedCerts) / sizeof(kKeyedCerts[0]);

void FillKeyedUserStore(const std::wstring& name) {
  // Deleting first makes the store fresh; opening with no flags then creates it.
  DeleteStore(name);
  ScopedCertStore store = OpenRegistryStore(kUser, name.c_str(), 0);
  ASSERT_TRUE(store);
  AddKeyedCerts(store.Get());
}

}  // namespace cert_test
