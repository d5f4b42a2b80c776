/*
 * Computes a SHA-256 digest of bytes fed in pieces. Update gathers any partial 64-byte block in
 * block_ and hands runs of whole blocks to compress_, which points either at the portable rounds
 * or at the SHA-extension rounds. The constructor picks that pointer once, from the requested
 * Sha256Rounds and what the CPU reports. Both round functions update the eight state_ words in
 * place, one block after another. Finish pads the message through Update, appends the bit count
 * and writes state_ out big-endian, so it comes after every Update of the message.
 */
#include "package/package_digest.h"

#include <cstring>

#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
// The instruction path needs GCC or Clang on x86, for cpuid.h and the target attribute; any other
// build uses only the portable rounds, and HasShaInstructions reports false.
#define SETUP_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define SETUP_SHA_INSTRUCTIONS 0
#endif

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// `bits` must lie between 1 and 31, because a shift by 32 is undefined; every call here passes a
// value from 2 to 25.
constexpr uint32_t RotateRight(uint32_t value, int bits) {
  return value >> bits | value << (32 - bits);
}

uint32_t LoadBigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

void StoreBigEndian32(uint32_t value, uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// One 64-byte block at a time, in plain C++.
void CompressPortable(uint32_t state[8], const uint8_t* blocks, size_t count) {
  // The blocks lie back to back, and each one starts from the state the previous one left.
  for (; count > 0; --count, blocks += 64) {
    uint32_t schedule[64];
    for (int i = 0; i < 16; ++i) schedule[i] = LoadBigEndian32(blocks + 4 * i);
    // Widens the block's 16 words to the 64 that the rounds consume.
    for (int i = 16; i < 64; ++i) {
      const uint32_t w15 = schedule[i - 15];
      const uint32_t w2 = schedule[i - 2];
      const uint32_t s0 = RotateRight(w15, 7) ^ RotateRight(w15, 18) ^ (w15 >> 3);
      const uint32_t s1 = RotateRight(w2, 17) ^ RotateRight(w2, 19) ^ (w2 >> 10);
      schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
      const uint32_t choice = (e & f) ^ (~e & g);
      const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + schedule[i];
      const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
      const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      const uint32_t t2 = s0 + majority;
      // Each round shifts the working words down by one place, with new values for e and a.
      h = g, g = f, f = e, e = d + t1;
      d = c, c = b, b = a, a = t1 + t2;
    }
    const uint32_t working[8] = {a, b, c, d, e, f, g, h};
    // The block's result is added to the incoming state, wrapping modulo 2^32.
    for (int i = 0; i < 8; ++i) state[i] += working[i];
  }
}

#if SETUP_SHA_INSTRUCTIONS

// The SHA extensions keep the state as two halves, ABEF and CDGH, and take
// four message words with their round constants for every two rounds. The
// compiler keeps the message schedule in 16-byte slots on the stack and
// reads them as aligned operands; a 32-bit Windows thread's stack is only
// 4-byte aligned at its entry, so the function aligns its own frame.
__attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer)) void CompressWithShaInstructions(
    uint32_t state[8], const uint8_t* blocks, size_t count) {
  // Big-endian words within each 32-bit lane.
  const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  const __m128i pairsSwapped =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state)), 0xB1);
  const __m128i reversed =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(pairsSwapped, reversed, 8);
  __m128i cdgh = _mm_blend_epi16(reversed, pairsSwapped, 0xF0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i words[4];  // the last sixteen message words, four to a lane group
    // Each group feeds four message words to two rnds2 calls of two rounds each, so 16 groups make
    // 64 rounds. words is a ring indexed by group & 3; from group 4 on, the slot being replaced is
    // rebuilt from the three groups before it.
    for (int group = 0; group < 16; ++group) {
      __m128i& current = words[group & 3];
      if (group < 4) {
        current = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)), byteOrder);
      } else {
        const __m128i& previous = words[(group - 1) & 3];
        __m128i next = _mm_sha256msg1_epu32(current, words[(group - 3) & 3]);
        next = _mm_add_epi32(next, _mm_alignr_epi8(previous, words[(group - 2) & 3], 4));
        current = _mm_sha256msg2_epu32(next, previous);
      }
      __m128i input = _mm_add_epi32(
          current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
      // Brings the upper two words of input down to the low lanes for the second pair of rounds.
      input = _mm_shuffle_epi32(input, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, input);
    }
    // Feed-forward per block, as in the portable path.
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the ABEF/CDGH split so state ends in the same word order the portable rounds use.
  const __m128i abefReversed = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i cdghSwapped = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state),
                   _mm_blend_epi16(abefReversed, cdghSwapped, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4),
                   _mm_alignr_epi8(cdghSwapped, abefReversed, 8));
}

#endif

}  // namespace

bool CSha256::HasShaInstructions() {
#if SETUP_SHA_INSTRUCTIONS
  unsigned eax, ebx, ecx, edx;
  // Leaf 1 reports SSE4.1 and SSSE3 in ecx; leaf 7, subleaf 0, reports SHA in ebx. A CPU without
  // leaf 7 gets the portable rounds.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool sse41 = (ecx & bit_SSE4_1) != 0, ssse3 = (ecx & bit_SSSE3) != 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return sse41 && ssse3 && (ebx & bit_SHA) != 0;
#else
  return false;
#endif
}

CSha256::CSha256(Sha256Rounds rounds) : compress_(&CompressPortable) {
#if SETUP_SHA_INSTRUCTIONS
  if (rounds == Sha256Rounds::kFastest && HasShaInstructions()) {
    compress_ = &CompressWithShaInstructions;
  }
#else
  (void)rounds;
#endif
  std::memcpy(state_, kInitialState, sizeof state_);
}

// Whole blocks go to the rounds straight from the caller's bytes; only a
// block that straddles two calls is gathered first.
void CSha256::Update(const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  totalLength_ += length;
  if (blockLength_ > 0) {
    // Worked case: with 60 bytes waiting and 10 new, 4 complete the block, which is compressed;
    // the remaining 6 are too few for a whole block and are copied to block_.
    const size_t taken = length < 64 - blockLength_ ? length : 64 - blockLength_;
    std::memcpy(block_ + blockLength_, bytes, taken);
    blockLength_ += taken;
    bytes += taken;
    length -= taken;
    if (blockLength_ < 64) return;
    compress_(state_, block_, 1);
    blockLength_ = 0;
  }
  const size_t wholeBlocks = length / 64;
  if (wholeBlocks > 0) compress_(state_, bytes, wholeBlocks);
  bytes += wholeBlocks * 64;
  length -= wholeBlocks * 64;
  // Keeps the tail, under 64 bytes and possibly none, for the next call or for Finish.
  std::memcpy(block_, bytes, length);
  blockLength_ = length;
}

void CSha256::Finish(uint8_t digest[kSha256Bytes]) {
  // Read before the padding Updates below, because they add to totalLength_ as well.
  const uint64_t bits = totalLength_ * 8;
  static const uint8_t kPadding[64] = {0x80};
  // The padding ends 8 bytes short of a block boundary, for the bit count.
  const size_t padding = blockLength_ < 56 ? 56 - blockLength_ : 120 - blockLength_;
  // padding is between 1 and 64, within kPadding: a 0x80 byte followed by zeros.
  Update(kPadding, padding);
  uint8_t length[8];
  // The bit count, most significant byte first.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Update(length, sizeof length);
  for (int i = 0; i < 8; ++i) StoreBigEndian32(state_[i], digest + 4 * i);
}
