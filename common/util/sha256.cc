/*
 * Hashes a stream of bytes, given in pieces, into a SHA-256 digest. update tops up a part-filled
 * pending block first, compresses whole blocks straight from the caller's memory, and keeps the
 * remainder, so held stays below 64 between calls. blocks folds the data into state through the
 * processor's instructions or plain code, whichever a cached test selects. finish sends its
 * padding through update as well, then reads the digest out of state and resets the object.
 */
#include "common/util/sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "common/util/hex.h"

namespace dlr {

namespace {

constexpr std::array<uint32_t, 8> Initial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be from 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#if defined(__x86_64__)
// The processor's SHA instructions (SHA-NI), where it has them, with the
// SSE4.1 and SSSE3 ones they need.
bool hasshainstructions() {
  unsigned a, b, c, d;
  // Leaf 1 reports SSE4.1 in bit 19 of ecx and SSSE3 in bit 9; a leaf the processor lacks counts
  // as no support.
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 19)) || !(c & (1u << 9))) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29));
}
#endif

}  // namespace

namespace sha256detail {

void portableblocks(uint32_t* state, const uint8_t* p, size_t n) {
  for (; n > 0; --n, p += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 |
             p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      // The sums wrap modulo 2^32, as the hash requires and unsigned arithmetic guarantees.
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5],
             g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 =
          h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // Moving from h upwards reads each old value before it is overwritten.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#if defined(__x86_64__)
// The state is kept as the instructions take it: ABEF and CDGH; each
// sha256rnds2 does two rounds, and msg1 and msg2 extend the schedule four
// words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void instructionblocks(uint32_t* state,
                                                                   const uint8_t* p, size_t n) {
  // Reverses the bytes within each word, as the message is big-endian and the load little-endian:
  // 61 62 63 80 loads as 0x80636261 and becomes 0x61626380.
  const __m128i order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
  __m128i cdgh =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
  // From the high lane down, t holds CDAB and cdgh holds EFGH here.
  __m128i abef = _mm_alignr_epi8(t, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, t, 0xF0);
  for (; n > 0; --n, p += 64) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), order);
    for (int i = 0; i < 16; ++i) {
      __m128i wk =
          _mm_add_epi32(w[i & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&K[4 * i])));
      // The result is the new ABEF while the old ABEF serves as the new CDGH, so the two variables
      // swap roles here and swap back in the second call.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
      wk = _mm_shuffle_epi32(wk, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
      // w is a ring of the latest 16 schedule words: i = 0 replaces words 0-3 with 16-19, and i =
      // 11 makes 60-63, the last ones needed.
      if (i < 12) {
        __m128i next = _mm_sha256msg1_epu32(w[i & 3], w[(i + 1) & 3]);
        next = _mm_add_epi32(next, _mm_alignr_epi8(w[(i + 3) & 3], w[(i + 2) & 3], 4));
        w[i & 3] = _mm_sha256msg2_epu32(next, w[(i + 3) & 3]);
      }
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  t = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(t, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(cdgh, t, 8));
}
#endif

bool instructionsthere() {
#if defined(__x86_64__)
  // Initialised once, even with several threads, so the processor is not queried for each block.
  static const bool there = hasshainstructions();
  return there;
#else
  return false;
#endif
}

}  // namespace sha256detail

Sha256::Sha256() : state(Initial) {}

void Sha256::blocks(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (sha256detail::instructionsthere()) {
    sha256detail::instructionblocks(state.data(), p, n);
    return;
  }
#endif
  sha256detail::portableblocks(state.data(), p, n);
}

void Sha256::update(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  length += n;
  if (held > 0) {
    const size_t take = std::min(n, pending.size() - held);
    std::memcpy(pending.data() + held, p, take);
    held += take;
    p += take;
    n -= take;
    // Without this return the copy at the end would overwrite the held bytes and reset held.
    if (held < pending.size()) return;
    blocks(pending.data(), 1);
    held = 0;
  }
  const size_t whole = n / pending.size();
  if (whole > 0) blocks(p, whole);
  p += whole * pending.size();
  n -= whole * pending.size();
  std::memcpy(pending.data(), p, n);
  held = n;
}

Sha256Digest Sha256::finish() {
  // The message is followed by a one bit, zeros up to 8 bytes short of a
  // block's end, and its length in bits, big-endian.
  const uint64_t bits = length * 8;
  const uint8_t one = 0x80;
  // bits had to be taken first, since update counts padding in length too. After 55 bytes this
  // makes held 56 and one block suffices; after 56 it makes 57, so the zeros run on into a second
  // block.
  update(&one, 1);
  const uint8_t zero = 0;
  while (held != pending.size() - 8) update(&zero, 1);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  // These 8 bytes fill the block exactly, so update compresses it and state is final before it is
  // read.
  update(tail, 8);
  Sha256Digest out;
  for (size_t i = 0; i < state.size(); ++i)
    for (size_t k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(state[i] >> (24 - 8 * k));
  *this = Sha256();
  return out;
}

std::string hexdigest(const Sha256Digest& d) {
  std::string s;
  s.reserve(d.size() * 2);
  for (uint8_t b : d) appendhex(s, b);
  return s;
}

}  // namespace dlr
