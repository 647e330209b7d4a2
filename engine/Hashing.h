#pragma once
// The engine's hash functions, shared by the tables that key on nodes and states: a
// 64-bit combining mixer, the hash of a bucket key (location-vector index, reset mask),
// the 64-bit finaliser and the 128-bit digest built on it. Every one is fixed: tables
// and digests depend on their exact values, so none may change.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tempa::hashing {

// Folds v into h and mixes the result (splitmix64's finaliser over a combine step).
inline uint64_t Combine(uint64_t h, uint64_t v) {
    uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The 64-bit finaliser: every input bit reaches every output bit.
inline uint64_t Finalize(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// The hash of a bucket: a location-vector index and a reset mask.
struct SBucketHash {
    size_t operator()(const std::pair<int64_t, uint64_t>& k) const {
        return static_cast<size_t>(static_cast<uint64_t>(k.first) * 0x9E3779B97F4A7C15ULL ^
                                   (k.second + 0x632BE59BD9B4E019ULL));
    }
};

// A 128-bit digest.
using Digest = std::pair<uint64_t, uint64_t>;

inline uint64_t Rotl(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// The 128-bit digest of a byte stream: two 64-bit lanes over 16-byte blocks with
// multiply-rotate mixing and a final avalanche, so that two different inputs share a
// digest only by a chance of about 2^-128.
class CDigester {
  public:
    // One 16-byte block.
    void Block(uint64_t k1, uint64_t k2) {
        h1 ^= Rotl(k1 * kC1, 31) * kC2;
        h1 = Rotl(h1, 27) + h2;
        h1 = h1 * 5 + 0x52dce729;
        h2 ^= Rotl(k2 * kC2, 33) * kC1;
        h2 = Rotl(h2, 31) + h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    // The last, partial block (k2 only when more than 8 bytes were left), then the length.
    Digest Finish(uint64_t length, uint64_t k1, uint64_t k2, size_t rest) {
        if (rest > 8) h2 ^= Rotl(k2 * kC2, 33) * kC1;
        if (rest > 0) h1 ^= Rotl(k1 * kC1, 31) * kC2;
        h1 ^= length;
        h2 ^= length;
        h1 += h2;
        h2 += h1;
        h1 = Finalize(h1);
        h2 = Finalize(h2);
        h1 += h2;
        h2 += h1;
        return {h1, h2};
    }

  private:
    static constexpr uint64_t kC1 = 0x87c37b91114253d5ULL;
    static constexpr uint64_t kC2 = 0x4cf5ad432745937fULL;
    uint64_t h1 = 0x9e3779b97f4a7c15ULL;
    uint64_t h2 = 0x6a09e667f3bcc909ULL;
};

}  // namespace tempa::hashing
