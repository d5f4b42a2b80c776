// The Windows certificate stores: adding a certificate file to a system store,
// and removing the certificates whose private keys belong to a key provider.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstdint>

#include "actions/cert/win/scoped_cert.h"
#include "base/result_codes.h"

// Key types to remove (the words "RSA" and "SM2" of UnRegCert's CertType).
constexpr uint32_t kCertTypeRsa = 1;
constexpr uint32_t kCertTypeSm2 = 2;
// Key usages to remove ("KEYEXCHANGE" and "SIGNATURE" of its KeySpec).
constexpr uint32_t kKeyUsageExchange = 1;
constexpr uint32_t kKeyUsageSignature = 2;

// Which certificates RemoveCertificates takes out of a store. A null name
// accepts any provider or container; names compare ignoring letter case.
struct CertSelection {
  uint32_t typeMask;
  uint32_t usageMask;
  const wchar_t* providerName;
  const wchar_t* containerName;
};

// Opens a system store by name: empty or "MY" is the current user's "MY";
// "ROOT", "TRUST" and "CA" (in any letter case) are the local machine's; any
// other name is the current user's store of that name, created when missing.
[[nodiscard]] ResultCode OpenSystemStore(const wchar_t* storeName, ScopedCertStore* store);

// Adds the DER certificate in the file to the store. 0; 2 when the file is
// missing; kErrInvalidArg for an empty path; kErrBadData for an empty file or
// one whose size cannot be had; kErrNoMemory; or the system's error.
[[nodiscard]] ResultCode AddCertificateFile(const wchar_t* path, const wchar_t* storeName);

// Adds one DER certificate to the store, replacing a copy that is already
// there. 0; kErrInvalidArg without bytes; or the system's error (a PEM text
// fails to decode).
[[nodiscard]] ResultCode AddCertificateToStore(const uint8_t* bytes, uint32_t count, const wchar_t* storeName);

// Deletes the selected certificates from the store. Answers 0 also when
// nothing was deleted or a deletion failed; only failing to open the store is
// an error.
[[nodiscard]] ResultCode RemoveCertificates(uint32_t typeMask, uint32_t usageMask, const wchar_t* providerName,
                              const wchar_t* containerName, const wchar_t* storeName);

// The walk of RemoveCertificates on a store that is already open. Answers how
// many certificates were deleted.
uint32_t RemoveSelectedCertificates(HCERTSTORE store, const CertSelection& selection);
