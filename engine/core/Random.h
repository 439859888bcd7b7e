#pragma once
#include <cstdint>

namespace sky {

// The game's random numbers: a small, fast generator (splitmix64 seeding an xoshiro256**), so a run
// repeats exactly on every platform for the same seed.
class Random {
  public:
    explicit Random(uint64_t seed = 0x5eed5eedULL) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);

  private:
    uint64_t s_[4];
};

} // namespace sky
