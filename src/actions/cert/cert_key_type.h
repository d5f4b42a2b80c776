// The key type of an X.509 certificate, read from its DER form.
//
// UnRegCert removes certificates by key type, so the decoder answers only
// what that needs: RSA, SM2, or one of the elliptic curves it knows. It is a
// DER reader of our own, portable, and reads nothing outside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/result_codes.h"

// In a namespace of its own because the system's <wincrypt.h> has an
// unrelated enumeration of the same name.
namespace cert {

enum CertKeyType : uint32_t {
  CertKeyRsa = 1,
  CertKeySm2 = 2,
  CertKeySecp192k1 = 3,
  CertKeyP192 = 4,
  CertKeySecp224k1 = 5,
  CertKeyP224 = 6,
  CertKeySecp256k1 = 7,
  CertKeyP256 = 8,
  CertKeyP384 = 9,
  CertKeyP521 = 10,
};

// Walks the certificate down to its public key. Answers 0 and writes the type;
// kErrInvalidArg without bytes or output; kErrBadData for anything it does
// not know or that is not well formed (a version 1 certificate, an unknown
// signature algorithm such as RSA-PSS, an unknown key algorithm or curve, a
// key of the wrong size, a length that does not fit).
[[nodiscard]] ResultCode GetCertificateKeyType(const uint8_t* bytes, size_t count, CertKeyType* type);

}  // namespace cert
