#include "actions/cert/cert_key_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cert_fixtures.h"

using namespace cert;

namespace {

constexpr uint32_t kFails = 0;

ResultCode Decode(const std::vector<uint8_t>& bytes, CertKeyType* type) {
  return GetCertificateKeyType(bytes.data(), bytes.size(), type);
}

// The type, or kFails.
uint32_t TypeOf(const std::vector<uint8_t>& bytes) {
  CertKeyType type = CertKeyRsa;
  const ResultCode result = Decode(bytes, &type);
  if (result == kOk) return type;
  EXPECT_EQ(kErrBadData, result);
  return kFails;
}

struct FixtureCase {
  const char* file;
  uint32_t expected;
};

const FixtureCase kFixtureCases[] = {
    {"rsa2048-sha256.der", CertKeyRsa},
    {"rsa-md5.der", CertKeyRsa},
    {"rsa-sha1.der", CertKeyRsa},
    {"rsa-sha1-oiw.der", CertKeyRsa},
    {"rsa-sha384.der", CertKeyRsa},
    {"rsa-sha512.der", CertKeyRsa},
    {"rsa-sm3.der", CertKeyRsa},
    {"sm2-sm3.der", CertKeySm2},     // id-ecPublicKey on the SM2 curve
    {"sm2-alg.der", CertKeySm2},     // 1.2.156.10197.1.301
    {"sm2-alg1.der", CertKeySm2},    // 1.2.156.10197.1.301.1
    {"ec-secp192k1.der", CertKeySecp192k1},  // signed with ECDSA and SHA-1
    {"ec-p192.der", CertKeyP192},
    {"ec-secp224k1.der", CertKeySecp224k1},
    {"ec-p224.der", CertKeyP224},
    {"ec-secp256k1.der", CertKeySecp256k1},
    {"ec-p256.der", CertKeyP256},
    {"ec-p384.der", CertKeyP384},
    {"ec-p521.der", CertKeyP521},
    // What the decoder refuses (and removal then counts as RSA).
    {"rsa-v1.der", kFails},          // no explicit version field
    {"rsa-pss.der", kFails},         // a signature algorithm it does not know
    {"rsa512-short.der", kFails},    // a modulus of 65 bytes
    {"sm2-compressed.der", kFails},  // an SM2 point of 33 bytes
    {"ec-p256-compressed.der", kFails},
    {"ec-brainpool256.der", kFails},  // a curve it does not know
    {"ed25519-by-rsa.der", kFails},   // a key algorithm it does not know
    {"rsa2048-sha256.pem", kFails},   // Base64 text is not DER
};

TEST(CertKeyType, EveryFixture) {
  for (const FixtureCase& c : kFixtureCases) {
    EXPECT_EQ(c.expected, TypeOf(Fixture(c.file))) << c.file;
  }
}

TEST(CertKeyType, EveryFixtureHasACase) {
  for (size_t i = 0; i < kCertFixtureCount; ++i) {
    bool found = false;
    for (const FixtureCase& c : kFixtureCases) found = found || std::strcmp(c.file, kCertFixtures[i].name) == 0;
    EXPECT_TRUE(found) << kCertFixtures[i].name << " is not checked";
  }
}

TEST(CertKeyType, NoBytesOrNoOutput) {
  const std::vector<uint8_t> cert = Fixture("rsa2048-sha256.der");
  CertKeyType type = CertKeyP521;
  EXPECT_EQ(kErrInvalidArg, GetCertificateKeyType(nullptr, 10, &type));
  EXPECT_EQ(kErrInvalidArg, GetCertificateKeyType(cert.data(), 0, &type));
  EXPECT_EQ(kErrInvalidArg, GetCertificateKeyType(cert.data(), cert.size(), nullptr));
  EXPECT_EQ(CertKeyP521, type);
}

TEST(CertKeyType, FailureLeavesTheOutputAlone) {
  CertKeyType type = CertKeyP384;
  EXPECT_EQ(kErrBadData, Decode(Fixture("rsa512-short.der"), &type));
  EXPECT_EQ(CertKeyP384, type);
}

// Every cut of a good certificate fails; each cut is its own allocation of
// exactly that size, so a read past it is caught by the sanitizers.
TEST(CertKeyType, EveryTruncationFails) {
  for (const char* file : {"rsa2048-sha256.der", "sm2-sm3.der", "ec-p521.der"}) {
    const std::vector<uint8_t> cert = Fixture(file);
    for (size_t size = 1; size < cert.size(); ++size) {
      const std::vector<uint8_t> cut(cert.begin(), cert.begin() + size);
      CertKeyType type;
      ASSERT_EQ(kErrBadData, Decode(cut, &type)) << file << " cut to " << size;
    }
  }
}

// rsa2048-sha256.der starts "30 82 HH LL" (the certificate), then
// "30 82 HH LL" (the to-be-signed part).
std::vector<uint8_t> WithHeader(const std::vector<uint8_t>& cert, size_t at,
                                const std::vector<uint8_t>& header) {
  std::vector<uint8_t> out(cert.begin(), cert.begin() + at);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), cert.begin() + at + 4, cert.end());
  return out;
}

size_t LongLength(const std::vector<uint8_t>& cert, size_t at) {
  return static_cast<size_t>(cert[at + 2]) << 8 | cert[at + 3];
}

TEST(CertKeyType, LengthForms) {
  const std::vector<uint8_t> cert = Fixture("rsa2048-sha256.der");
  ASSERT_EQ(0x30, cert[0]);
  ASSERT_EQ(0x82, cert[1]);
  ASSERT_EQ(0x82, cert[5]);
  const size_t outer = LongLength(cert, 0);
  const size_t tbs = LongLength(cert, 4);
  const uint8_t hi = static_cast<uint8_t>(outer >> 8), lo = static_cast<uint8_t>(outer);
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> header;
    uint32_t expected;
  } cases[] = {
      {"three length bytes", 0, {0x30, 0x83, 0x00, hi, lo}, CertKeyRsa},
      {"four length bytes", 0, {0x30, 0x84, 0x00, 0x00, hi, lo}, CertKeyRsa},
      {"five length bytes", 0, {0x30, 0x85, 0x00, 0x00, 0x00, hi, lo}, kFails},
      {"indefinite length", 0, {0x30, 0x80}, kFails},
      {"one byte more than given", 0, {0x30, 0x82, hi, static_cast<uint8_t>(lo + 1)}, kFails},
      {"largest length", 0, {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, kFails},
      {"inner part past its parent", 4,
       {0x30, 0x82, static_cast<uint8_t>((outer - 3) >> 8), static_cast<uint8_t>(outer - 3)},
       kFails},
      {"inner part one byte short", 4,
       {0x30, 0x82, static_cast<uint8_t>((tbs - 1) >> 8), static_cast<uint8_t>(tbs - 1)}, kFails},
      {"wrong tag", 0, {0x31, 0x82, hi, lo}, kFails},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TypeOf(WithHeader(cert, c.at, c.header))) << c.what;
  }
}

// A point of the right size in another form (0x06: hybrid) is refused too.
TEST(CertKeyType, PointsMustBeUncompressed) {
  const uint8_t keyStart[] = {0x03, 0x42, 0x00, 0x04};  // BIT STRING of 66 bytes, 0x04
  for (const char* file : {"sm2-sm3.der", "sm2-alg.der", "ec-p256.der"}) {
    std::vector<uint8_t> cert = Fixture(file);
    const auto at = std::search(cert.begin(), cert.end(), std::begin(keyStart), std::end(keyStart));
    ASSERT_NE(cert.end(), at) << file;
    ASSERT_NE(kFails, TypeOf(cert)) << file;
    at[3] = 0x06;
    EXPECT_EQ(kFails, TypeOf(cert)) << file;
  }
}

}  // namespace
