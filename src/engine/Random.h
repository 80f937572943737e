#pragma once
// The game's random numbers: one seeded generator (--seed N) so headless runs repeat exactly.
#include <cstdint>

namespace engine::Random {
void InitState(uint64_t seed);
uint64_t Seed();
// Integer in [minInclusive, maxExclusive); returns min when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Float in [0, 1].
float Value();
}  // namespace engine::Random
