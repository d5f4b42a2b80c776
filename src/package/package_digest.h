// The digest stored beside the package: SHA-256 of the package resource's
// bytes, in a resource of its own, so that setup can tell a download that
// arrived damaged from one that did not before it writes anything.
#pragma once

#include <cstddef>
#include <cstdint>

// Beside the package (type 256, id 170): its digest, 32 bytes.
constexpr uint16_t kPackageDigestResourceId = 171;
constexpr size_t kSha256Bytes = 32;

// How the rounds are computed: the processor's SHA instructions when it has
// them, or portable code everywhere (which tests compare them with).
enum class Sha256Rounds { kFastest, kPortable };

// SHA-256 over bytes handed in pieces. The build host computes it here, and
// setup does when the processor has SHA instructions: a system without them
// in its own implementation (Wine's) hashes the package ten times slower.
class CSha256 {
 public:
  explicit CSha256(Sha256Rounds rounds = Sha256Rounds::kFastest);
  void Update(const void* data, size_t length);
  // The digest of everything handed in; the object is spent afterwards.
  void Finish(uint8_t digest[kSha256Bytes]);

  // Whether this processor has the SHA instructions (x86 SHA extensions).
  static bool HasShaInstructions();

 private:
  using CompressFunction = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);

  CompressFunction compress_;
  uint32_t state_[8];
  uint8_t block_[64];
  size_t blockLength_ = 0;
  uint64_t totalLength_ = 0;
};
