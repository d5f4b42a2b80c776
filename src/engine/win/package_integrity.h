// Whether the package arrived as it was built: its bytes against the digest
// that `setup-pack build` stored beside it.
#pragma once

#include <cstdint>

enum class PackageIntegrity {
  kIntact,      // the digest matches
  kNoDigest,    // a setup built without one: it runs as before
  kDamaged,     // the digest does not match, or is not a digest at all
  kNotChecked,  // the system could not hash: nothing is known either way
};

// `digest` may be null (no digest resource).
PackageIntegrity CheckPackageIntegrity(const uint8_t* package, uint32_t length,
                                       const uint8_t* digest, uint32_t digestLength);
