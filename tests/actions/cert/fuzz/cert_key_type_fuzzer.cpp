// Any bytes: the decoder answers a known type or a failure, and never reads
// outside the input (ASan) or overflows (UBSan).
#include <cstddef>
#include <cstdint>

#include "actions/cert/cert_key_type.h"

using namespace cert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CertKeyType type = CertKeyRsa;
  const ResultCode result = GetCertificateKeyType(data, size, &type);
  if (result == kOk && (type < CertKeyRsa || type > CertKeyP521)) __builtin_trap();
  if (result != kOk && result != kErrBadData && result != kErrInvalidArg) __builtin_trap();
  return 0;
}
