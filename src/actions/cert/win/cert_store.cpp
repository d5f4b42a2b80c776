#include "actions/cert/win/cert_store.h"

#include "actions/cert/cert_key_type.h"
#include "base/ascii.h"
#include "base/win/file_names.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"

namespace {

struct StoreLocation {
  const wchar_t* name;
  DWORD location;
};

const StoreLocation kMachineStores[] = {
    {L"ROOT", CERT_SYSTEM_STORE_LOCAL_MACHINE},
    {L"TRUST", CERT_SYSTEM_STORE_LOCAL_MACHINE},
    {L"CA", CERT_SYSTEM_STORE_LOCAL_MACHINE},
};

StoreLocation LocateStore(const wchar_t* storeName) {
  if (!storeName || !*storeName) return {L"MY", CERT_SYSTEM_STORE_CURRENT_USER};
  for (const StoreLocation& known : kMachineStores) {
    if (AsciiEqualsIgnoreCase(storeName, known.name)) return known;
  }
  if (AsciiEqualsIgnoreCase(storeName, L"MY")) return {L"MY", CERT_SYSTEM_STORE_CURRENT_USER};
  return {storeName, CERT_SYSTEM_STORE_CURRENT_USER};
}

// "Missing" covers a missing directory on the way as well.
bool FileIsMissing(const wchar_t* path) {
  if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A wanted name must be present in the key information and equal to it.
bool NameSelected(const wchar_t* wanted, const wchar_t* actual) {
  return !wanted || (actual && EqualsIgnoringCase(wanted, actual));
}

bool UsageSelected(DWORD keySpec, uint32_t usageMask) {
  if (keySpec == AT_KEYEXCHANGE) return (usageMask & kKeyUsageExchange) != 0;
  if (keySpec == AT_SIGNATURE) return (usageMask & kKeyUsageSignature) != 0;
  return true;
}

// A certificate the decoder does not understand counts as RSA.
bool TypeSelected(PCCERT_CONTEXT certificate, uint32_t typeMask) {
  cert::CertKeyType type = cert::CertKeyRsa;
  if (cert::GetCertificateKeyType(certificate->pbCertEncoded, certificate->cbCertEncoded,
                                  &type) != kOk) {
    type = cert::CertKeyRsa;
  }
  if (type == cert::CertKeyRsa) return (typeMask & kCertTypeRsa) != 0;
  if (type == cert::CertKeySm2) return (typeMask & kCertTypeSm2) != 0;
  return true;
}

// Only certificates with a private key reference are candidates.
bool IsSelected(PCCERT_CONTEXT cert, const CertSelection& selection) {
  DWORD size = 0;
  if (!::CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size) ||
      size == 0) {
    return false;
  }
  ScopedHeapBlock<CRYPT_KEY_PROV_INFO> info = AllocateHeapBlock<CRYPT_KEY_PROV_INFO>(size);
  if (!info || !::CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, info.Get(),
                                                    &size)) {
    return false;
  }
  return NameSelected(selection.providerName, info.Get()->pwszProvName) &&
         NameSelected(selection.containerName, info.Get()->pwszContainerName) &&
         UsageSelected(info.Get()->dwKeySpec, selection.usageMask) &&
         TypeSelected(cert, selection.typeMask);
}

// The deletion is given its own reference, because a failed deletion may
// still free the context it was given, and the walk goes on from this one.
bool DeleteFromStore(PCCERT_CONTEXT cert) {
  return ::CertDeleteCertificateFromStore(::CertDuplicateCertificateContext(cert)) != FALSE;
}

}  // namespace

ResultCode OpenSystemStore(const wchar_t* storeName, ScopedCertStore* store) {
  if (!store) return kErrInvalidArg;
  const StoreLocation where = LocateStore(storeName);
  store->Reset(::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, where.location, where.name));
  return *store ? kOk : LastErrorOrFailure();
}

ResultCode AddCertificateFile(const wchar_t* path, const wchar_t* storeName) {
  if (!path || !*path) return kErrInvalidArg;
  if (FileIsMissing(path)) return kWinErrFileNotFound;
  ScopedHandle file(::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastErrorOrFailure();
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart == 0) return kErrBadData;
  // The buffer is one byte longer than the file and must fit a 32-bit count.
  if (size.QuadPart >= MAXDWORD) return kErrNoMemory;
  const DWORD fileSize = static_cast<DWORD>(size.QuadPart);
  ScopedHeapBlock<uint8_t> contents = AllocateHeapBlock<uint8_t>(fileSize + 1);
  if (!contents) return kErrNoMemory;
  DWORD read = 0;
  if (!::ReadFile(file.Get(), contents.Get(), fileSize, &read, nullptr)) {
    return LastErrorOrFailure();
  }
  return AddCertificateToStore(contents.Get(), read, storeName);
}

ResultCode AddCertificateToStore(const uint8_t* bytes, uint32_t count, const wchar_t* storeName) {
  if (!bytes || count == 0) return kErrInvalidArg;
  ScopedCertStore store;
  const ResultCode opened = OpenSystemStore(storeName, &store);
  if (opened != kOk) return opened;
  ScopedCertContext cert(::CertCreateCertificateContext(X509_ASN_ENCODING, bytes, count));
  if (!cert) return LastErrorOrFailure();
  if (!::CertAddCertificateContextToStore(store.Get(), cert.Get(), CERT_STORE_ADD_REPLACE_EXISTING,
                                          nullptr)) {
    return LastErrorOrFailure();
  }
  return kOk;
}

ResultCode RemoveCertificates(uint32_t typeMask, uint32_t usageMask, const wchar_t* providerName,
                              const wchar_t* containerName, const wchar_t* storeName) {
  ScopedCertStore store;
  const ResultCode opened = OpenSystemStore(storeName, &store);
  if (opened != kOk) return opened;
  if (RemoveSelectedCertificates(store.Get(), {typeMask, usageMask, providerName, containerName})) {
    // Wine keeps a reference for each deleted context, so its store is never
    // released and would not write the deletions back when closed.
    ::CertControlStore(store.Get(), 0, CERT_STORE_CTRL_COMMIT, nullptr);
  }
  return kOk;
}

// After a deletion the walk starts again from the first certificate. After a
// failed deletion it goes on from the certificate that stayed, so that one
// is not met again until something else was deleted, and the walk ends.
uint32_t RemoveSelectedCertificates(HCERTSTORE store, const CertSelection& selection) {
  uint32_t deleted = 0;
  ScopedCertContext cert(::CertEnumCertificatesInStore(store, nullptr));
  while (cert) {
    if (IsSelected(cert.Get(), selection) && DeleteFromStore(cert.Get())) {
      ++deleted;
      cert.Reset(::CertEnumCertificatesInStore(store, nullptr));
      continue;
    }
    // The enumeration frees the context it continues from.
    cert.Reset(::CertEnumCertificatesInStore(store, cert.Release()));
  }
  return deleted;
}
