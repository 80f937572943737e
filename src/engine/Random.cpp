/*
 * All draws advance one shared state, so each result depends on the seed and the draws before it.
 */
#include "engine/Random.h"

namespace engine::Random {
namespace {
uint64_t gSeed = 0x5eed1234abcdULL;
uint64_t gState = gSeed;
uint64_t Next() {
    // splitmix64: fast, and the same sequence on every platform and library version
    uint64_t z = (gState += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

void InitState(uint64_t seed) {
    gSeed = seed;
    gState = seed;
}
uint64_t Seed() { return gSeed; }

int Range(int minInclusive, int maxExclusive) {
    // An empty range takes no draw, so the sequence stays put.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracting in 64 bits avoids int overflow on wide ranges.
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(Next() % span));
}

float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

// Takes 53 bits over 2^53 - 1, so exactly 1 can occur.
float Value() { return float(double(Next() >> 11) * (1.0 / 9007199254740991.0)); }

}  // namespace engine::Random
