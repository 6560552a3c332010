/*
 * Spreads one 64-bit seed over four 32-bit state words and steps them once for each number drawn.
 */
#include "engine/core/random.h"

namespace peel {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
} // namespace

void Random::setSeed(uint64_t seed) {
    // splitmix advances its argument, so the seed is kept first; restart() would otherwise begin a
    // different stream.
    seed_ = seed;
    uint64_t a = splitmix(seed), b = splitmix(seed);
    s_[0] = uint32_t(a);
    s_[1] = uint32_t(a >> 32);
    s_[2] = uint32_t(b);
    s_[3] = uint32_t(b >> 32);
}

uint32_t Random::nextU32() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::value() {
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, still below
    // 1.
    return float(nextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

int Random::range(int min, int max) {
    // An empty range returns without drawing, which leaves the stream where it was.
    if (max <= min) return min;
    uint32_t span = uint32_t(max - min);
    return min + int(nextU32() % span);
}

} // namespace peel
