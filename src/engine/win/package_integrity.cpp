#include "engine/win/package_integrity.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstring>

#include "base/scoped_resource.h"
#include "package/package_digest.h"
#include "package/package_format.h"
#include "package/win/package_resource.h"

namespace {

struct AlgorithmTraits {
  using Type = BCRYPT_ALG_HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type algorithm) { (void)::BCryptCloseAlgorithmProvider(algorithm, 0); }
};
struct HashTraits {
  using Type = BCRYPT_HASH_HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type hash) { (void)::BCryptDestroyHash(hash); }
};

bool Succeeded(NTSTATUS status) { return status >= 0; }

// The system's SHA-256 of the bytes. Windows 7 lets the provider keep the
// hash object itself, so no buffer is handed in for it.
bool HashWithSystem(const uint8_t* bytes, uint32_t length, uint8_t digest[kSha256Bytes]) {
  ScopedResource<AlgorithmTraits> algorithm;
  ScopedResource<HashTraits> hash;
  return Succeeded(::BCryptOpenAlgorithmProvider(algorithm.Receive(), BCRYPT_SHA256_ALGORITHM,
                                                 nullptr, 0)) &&
         Succeeded(::BCryptCreateHash(algorithm.Get(), hash.Receive(), nullptr, 0, nullptr, 0,
                                      0)) &&
         Succeeded(::BCryptHashData(hash.Get(), const_cast<PUCHAR>(bytes), length, 0)) &&
         Succeeded(::BCryptFinishHash(hash.Get(), digest, kSha256Bytes, 0));
}

// With SHA instructions our own rounds take a few milliseconds for the
// package; a system's portable code (Wine's) takes ten times as long, which
// is most of what setup spends before its first file.
bool HashPackage(const uint8_t* bytes, uint32_t length, uint8_t digest[kSha256Bytes]) {
  if (!CSha256::HasShaInstructions()) return HashWithSystem(bytes, length, digest);
  CSha256 sha;
  sha.Update(bytes, length);
  sha.Finish(digest);
  return true;
}

}  // namespace

PackageIntegrity CheckPackageIntegrity(const uint8_t* package, uint32_t length,
                                       const uint8_t* digest, uint32_t digestLength) {
  if (!digest) return PackageIntegrity::kNoDigest;
  if (digestLength != kSha256Bytes) return PackageIntegrity::kDamaged;
  uint8_t computed[kSha256Bytes];
  if (!HashPackage(package, length, computed)) return PackageIntegrity::kNotChecked;
  return std::memcmp(computed, digest, kSha256Bytes) == 0 ? PackageIntegrity::kIntact
                                                          : PackageIntegrity::kDamaged;
}

CPackageCheck::~CPackageCheck() {
  // A check still running reads the program's own image, which outlives it.
  if (thread_) ::WaitForSingleObject(thread_.Get(), INFINITE);
}

bool CPackageCheck::Start() {
  if (done_ || thread_) return true;
  thread_.Reset(::CreateThread(nullptr, 0, &CPackageCheck::Run, this, 0, nullptr));
  return static_cast<bool>(thread_);
}

PackageIntegrity CPackageCheck::Result() {
  if (thread_) {
    ::WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Reset();
    done_ = true;
  }
  if (!done_) {
    result_ = CheckNow();
    done_ = true;
  }
  return result_;
}

DWORD WINAPI CPackageCheck::Run(void* check) {
  static_cast<CPackageCheck*>(check)->result_ = CheckNow();
  return 0;
}

PackageIntegrity CPackageCheck::CheckNow() {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!LoadPackageResource(kPackageResourceId, &bytes, &length)) return PackageIntegrity::kNotChecked;
  const uint8_t* digest = nullptr;
  uint32_t digestLength = 0;
  if (!LoadPackageResource(kPackageDigestResourceId, &digest, &digestLength)) digest = nullptr;
  return CheckPackageIntegrity(bytes, length, digest, digestLength);
}
