// Whether the package arrived as it was built: its bytes against the digest
// that `setup-pack build` stored beside it.
#pragma once

#include <cstdint>

#include "base/win/scoped_handle.h"

enum class PackageIntegrity {
  kIntact,      // the digest matches
  kNoDigest,    // a setup built without one: it runs as before
  kDamaged,     // the digest does not match, or is not a digest at all
  kNotChecked,  // the system could not hash: nothing is known either way
};

// `digest` may be null (no digest resource).
PackageIntegrity CheckPackageIntegrity(const uint8_t* package, uint32_t length,
                                       const uint8_t* digest, uint32_t digestLength);

// The check of the program's own package (resource 170 and its digest),
// done on a thread of its own while the program starts, so that hashing
// overlaps loading the system's libraries. Result() waits for it; without
// Start() it checks there and then.
class CPackageCheck {
 public:
  CPackageCheck() = default;
  ~CPackageCheck();
  CPackageCheck(const CPackageCheck&) = delete;
  CPackageCheck& operator=(const CPackageCheck&) = delete;

  // False when no thread could be made: Result() then checks itself.
  bool Start();
  PackageIntegrity Result();

 private:
  static DWORD WINAPI Run(void* check);
  static PackageIntegrity CheckNow();

  ScopedHandle thread_;
  PackageIntegrity result_ = PackageIntegrity::kNotChecked;
  bool done_ = false;
};
