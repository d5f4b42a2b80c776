#include "actions/cert/cert_key_type.h"

#include <cstring>

namespace cert {
namespace {

constexpr uint8_t kTagInteger = 0x02;
constexpr uint8_t kTagBitString = 0x03;
constexpr uint8_t kTagObjectId = 0x06;
constexpr uint8_t kTagSequence = 0x30;
constexpr uint8_t kTagExplicitVersion = 0xA0;  // [0], constructed

// A window on the certificate's bytes. Reading an element narrows it; nothing
// is ever read outside it, and every length is checked against what is left.
class DerReader {
 public:
  DerReader() = default;
  DerReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Reads the next element when its tag is `tag`: `content` becomes its
  // contents and this reader moves past it.
  bool Read(uint8_t tag, DerReader* content) {
    if (size_ < 2 || data_[0] != tag) return false;
    size_t header = 2;
    size_t length = data_[1];
    if (length & 0x80) {
      // The long form. 0x80 alone is the indefinite form, which DER does not
      // have; more than four length bytes cannot describe bytes we hold.
      const size_t lengthBytes = length & 0x7F;
      if (lengthBytes == 0 || lengthBytes > 4 || lengthBytes > size_ - header) return false;
      length = 0;
      for (size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | data_[header + i];
      header += lengthBytes;
    }
    if (length > size_ - header) return false;
    *content = DerReader(data_ + header, length);
    data_ += header + length;
    size_ -= header + length;
    return true;
  }

  bool Skip(uint8_t tag) {
    DerReader ignored;
    return Read(tag, &ignored);
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// The contents of an OBJECT IDENTIFIER element.
struct ObjectId {
  uint8_t size;
  uint8_t bytes[9];
};

bool Equals(const DerReader& oid, const ObjectId& known) {
  return oid.size() == known.size && std::memcmp(oid.data(), known.bytes, known.size) == 0;
}

template <size_t N>
const ObjectId* Find(const DerReader& oid, const ObjectId (&table)[N]) {
  for (const ObjectId& known : table) {
    if (Equals(oid, known)) return &known;
  }
  return nullptr;
}

const ObjectId kSignatureAlgorithms[] = {
    {9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x04}},  // md5WithRSAEncryption
    {9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05}},  // sha1WithRSAEncryption
    {5, {0x2B, 0x0E, 0x03, 0x02, 0x1D}},                          // sha1WithRSASignature (OIW)
    {9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B}},  // sha256WithRSAEncryption
    {9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0C}},  // sha384WithRSAEncryption
    {9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0D}},  // sha512WithRSAEncryption
    {8, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x78}},        // 1.2.156.10197.1.504 RSA/SM3
    {8, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75}},        // 1.2.156.10197.1.501 SM2/SM3
    {7, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x01}},              // ecdsa-with-SHA1
    {8, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02}},        // ecdsa-with-SHA256
    {8, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x03}},        // ecdsa-with-SHA384
    {8, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x04}},        // ecdsa-with-SHA512
};

const ObjectId kRsaEncryption = {9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}};
const ObjectId kEcPublicKey = {7, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01}};
const ObjectId kSm2Algorithms[] = {
    {8, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x82, 0x2D}},        // 1.2.156.10197.1.301
    {9, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x82, 0x2D, 0x01}},  // 1.2.156.10197.1.301.1
};

const ObjectId kCurveIds[] = {
    {8, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x82, 0x2D}},  // SM2 curve (1.2.156.10197.1.301)
    {5, {0x2B, 0x81, 0x04, 0x00, 0x1F}},                    // secp192k1
    {8, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x01}},  // P-192
    {5, {0x2B, 0x81, 0x04, 0x00, 0x20}},                    // secp224k1
    {5, {0x2B, 0x81, 0x04, 0x00, 0x21}},                    // P-224
    {5, {0x2B, 0x81, 0x04, 0x00, 0x0A}},                    // secp256k1
    {8, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07}},  // P-256
    {5, {0x2B, 0x81, 0x04, 0x00, 0x22}},                    // P-384
    {5, {0x2B, 0x81, 0x04, 0x00, 0x23}},                    // P-521
};

struct Curve {
  CertKeyType type;
  size_t coordinateBytes;
};

// In the order of kCurveIds.
const Curve kCurves[] = {
    {CertKeySm2, 32},       {CertKeySecp192k1, 24}, {CertKeyP192, 24},
    {CertKeySecp224k1, 28}, {CertKeyP224, 28},      {CertKeySecp256k1, 32},
    {CertKeyP256, 32},      {CertKeyP384, 48},      {CertKeyP521, 66},
};
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == sizeof(kCurveIds) / sizeof(kCurveIds[0]),
              "one curve for each curve identifier");

constexpr size_t kSm2CoordinateBytes = 32;
constexpr size_t kMinRsaModulusBytes = 129;
constexpr size_t kMinRsaKeyBytes = 128;
constexpr uint8_t kUncompressedPoint = 0x04;

// Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signature }.
// Answers the to-be-signed part when the signature algorithm is one we know.
bool ReadCertificate(DerReader input, DerReader* toBeSigned) {
  DerReader certificate, signatureAlgorithm, algorithmId;
  return input.Read(kTagSequence, &certificate) &&
         certificate.Read(kTagSequence, toBeSigned) &&
         certificate.Read(kTagSequence, &signatureAlgorithm) &&
         certificate.Skip(kTagBitString) &&
         signatureAlgorithm.Read(kTagObjectId, &algorithmId) &&
         Find(algorithmId, kSignatureAlgorithms) != nullptr;
}

// Walks the to-be-signed part of a version 2 or 3 certificate to its
// SubjectPublicKeyInfo and answers the key's algorithm and BIT STRING.
bool ReadPublicKeyInfo(DerReader toBeSigned, DerReader* algorithm, DerReader* key) {
  DerReader publicKeyInfo;
  return toBeSigned.Skip(kTagExplicitVersion) &&  // absent in version 1
         toBeSigned.Skip(kTagInteger) &&          // serial number
         toBeSigned.Skip(kTagSequence) &&         // signature algorithm
         toBeSigned.Skip(kTagSequence) &&         // issuer
         toBeSigned.Skip(kTagSequence) &&         // validity
         toBeSigned.Skip(kTagSequence) &&         // subject
         toBeSigned.Read(kTagSequence, &publicKeyInfo) &&
         publicKeyInfo.Read(kTagSequence, algorithm) &&
         publicKeyInfo.Read(kTagBitString, key);
}

// RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }, after
// the BIT STRING's unused-bits byte. Short keys are refused.
bool IsLongRsaKey(const DerReader& key) {
  if (key.size() < kMinRsaKeyBytes) return false;
  DerReader bits(key.data() + 1, key.size() - 1);
  DerReader rsaKey, modulus;
  return bits.Read(kTagSequence, &rsaKey) && rsaKey.Read(kTagInteger, &modulus) &&
         modulus.size() >= kMinRsaModulusBytes && rsaKey.Skip(kTagInteger);
}

// An uncompressed point: 0x04, then both coordinates, after the unused-bits byte.
bool IsUncompressedPoint(const DerReader& key, size_t coordinateBytes) {
  return key.size() == 2 + 2 * coordinateBytes && key.data()[1] == kUncompressedPoint;
}

bool ClassifyKey(DerReader algorithm, const DerReader& key, CertKeyType* type) {
  DerReader algorithmId;
  if (!algorithm.Read(kTagObjectId, &algorithmId)) return false;
  if (Equals(algorithmId, kRsaEncryption)) {
    *type = CertKeyRsa;
    return IsLongRsaKey(key);
  }
  if (Find(algorithmId, kSm2Algorithms)) {
    *type = CertKeySm2;
    return IsUncompressedPoint(key, kSm2CoordinateBytes);
  }
  DerReader curveId;
  if (!Equals(algorithmId, kEcPublicKey) || !algorithm.Read(kTagObjectId, &curveId)) return false;
  const ObjectId* known = Find(curveId, kCurveIds);
  if (!known) return false;
  const Curve& curve = kCurves[known - kCurveIds];
  *type = curve.type;
  return IsUncompressedPoint(key, curve.coordinateBytes);
}

}  // namespace

ResultCode GetCertificateKeyType(const uint8_t* bytes, size_t count, CertKeyType* type) {
  if (!bytes || count == 0 || !type) return kErrInvalidArg;
  DerReader toBeSigned, algorithm, key;
  CertKeyType found = CertKeyRsa;
  if (!ReadCertificate(DerReader(bytes, count), &toBeSigned) ||
      !ReadPublicKeyInfo(toBeSigned, &algorithm, &key) || !ClassifyKey(algorithm, key, &found)) {
    return kErrBadData;
  }
  *type = found;
  return kOk;
}

}  // namespace cert
