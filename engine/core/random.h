#pragma once
#include <cstdint>

namespace peel {

// The one seedable generator all randomness goes through (xoshiro128**),
// so that a seed and an input script replay a run bit for bit.
class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    // The stream from its beginning again, as the seed first gave it.
    void restart() { setSeed(seed_); }
    uint32_t nextU32();
    // [0, 1)
    float value();
    // [min, max] for floats
    float range(float min, float max);
    // [min, max) for integers; min when the range is empty
    int range(int min, int max);

private:
    uint64_t seed_ = 1;
    uint32_t s_[4];
};

} // namespace peel
