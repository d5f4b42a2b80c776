// The digest stored beside the package: SHA-256 of the package resource's
// bytes, in a resource of its own, so that setup can tell a download that
// arrived damaged from one that did not before it writes anything.
#pragma once

#include <cstddef>
#include <cstdint>

// Beside the package (type 256, id 170): its digest, 32 bytes.
constexpr uint16_t kPackageDigestResourceId = 171;
constexpr size_t kSha256Bytes = 32;

// SHA-256 over bytes handed in pieces. The build host computes it here; setup
// leaves it to the system's own implementation.
class CSha256 {
 public:
  CSha256();
  void Update(const void* data, size_t length);
  // The digest of everything handed in; the object is spent afterwards.
  void Finish(uint8_t digest[kSha256Bytes]);

 private:
  void Compress(const uint8_t block[64]);

  uint32_t state_[8];
  uint8_t block_[64];
  size_t blockLength_ = 0;
  uint64_t totalLength_ = 0;
};
