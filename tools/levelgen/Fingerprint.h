// The fingerprint of a level's playable content, shared by the level bot (which stamps its results
// with it) and the generator (which takes only results that still match the level).
#pragma once

#include <cstdint>
#include <string>

namespace levelgen {

inline uint64_t FingerprintMix(uint64_t h, uint64_t v) {
  uint64_t z = h ^ (v * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL);
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Everything that plays: id, balls, colour mode, the value scale and both grids. The target score
// does not change a game, so a new target keeps the results.
inline uint64_t LevelFingerprint(int id, int balls, int colourful, int maxValue, const std::string& type,
                                 const std::string& value) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (int v : {id, balls, colourful, maxValue}) h = FingerprintMix(h, static_cast<uint64_t>(v));
  for (const std::string* text : {&type, &value}) {
    for (unsigned char c : *text) h = (h ^ c) * 0x100000001B3ULL;
    h = FingerprintMix(h, text->size());
  }
  return h >> 11; // 53 bits: exact as a JSON number
}

} // namespace levelgen
