/*
 * Produces a repeatable stream of 64-bit numbers from four state words: reseed fills them, next
 * advances them, and range maps draws onto an interval.
 */
#include "engine/core/Random.h"

namespace sky {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(uint64_t seed) {
    for (auto& s : s_)
        s = splitmix(seed);
}

uint64_t Random::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracting in 64 bits keeps wide ranges from overflowing int: -2000000000 to 2000000000
    // gives a span of 4000000000.
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 10 the limit is UINT64_MAX - 5, a multiple of 10, so each remainder has
    // equally many draws below it.
    uint64_t r;
    do
        r = next();
    while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

} // namespace sky
