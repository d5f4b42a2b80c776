#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "package/package_digest.h"

namespace {

std::string Hex(const uint8_t (&digest)[kSha256Bytes]) {
  std::string hex;
  char pair[3];
  for (uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// The digest of `text`, handed in pieces of `piece` bytes (0: all at once).
std::string DigestOf(const std::string& text, size_t piece,
                     Sha256Rounds rounds = Sha256Rounds::kFastest) {
  CSha256 sha(rounds);
  if (piece == 0) {
    sha.Update(text.data(), text.size());
  } else {
    for (size_t at = 0; at < text.size(); at += piece) {
      sha.Update(text.data() + at, std::min(piece, text.size() - at));
    }
  }
  uint8_t digest[kSha256Bytes];
  sha.Finish(digest);
  return Hex(digest);
}

// The published test vectors, and lengths around the padding's turns (55,
// 56 and 64 bytes: the bit count fits the last block, or needs another).
TEST(PackageDigest, KnownVectors) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) {
    for (size_t piece : {size_t{0}, size_t{1}, size_t{63}, size_t{4096}}) {
      for (Sha256Rounds rounds : {Sha256Rounds::kFastest, Sha256Rounds::kPortable}) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " bytes in pieces of " +
                     std::to_string(piece) +
                     (rounds == Sha256Rounds::kPortable ? ", portable" : ", fastest"));
        EXPECT_EQ(c.digest, DigestOf(c.text, piece, rounds));
      }
    }
  }
}

// The processor's instructions, where it has them, against the portable
// rounds: every length over two blocks and a few long ones, of bytes that
// are not a repeated letter, whole and in uneven pieces.
TEST(PackageDigest, ShaInstructionsMatchPortableRounds) {
  std::printf("SHA instructions on this processor: %s\n",
              CSha256::HasShaInstructions() ? "yes" : "no (both ways are portable)");
  std::string bytes(70000, '\0');
  uint32_t seed = 0x12345678;
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 130; ++length) lengths.push_back(length);
  for (size_t length : {size_t{1000}, size_t{4095}, size_t{65536}, size_t{70000}}) {
    lengths.push_back(length);
  }
  for (size_t length : lengths) {
    const std::string text = bytes.substr(0, length);
    for (size_t piece : {size_t{0}, size_t{7}, size_t{200}}) {
      SCOPED_TRACE(std::to_string(length) + " bytes in pieces of " + std::to_string(piece));
      EXPECT_EQ(DigestOf(text, 0, Sha256Rounds::kPortable),
                DigestOf(text, piece, Sha256Rounds::kFastest));
    }
  }
}

}  // namespace
