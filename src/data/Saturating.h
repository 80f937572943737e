#pragma once
// Counters and sums read from saved records may hold any int; arithmetic on them stops at the int range
// instead of wrapping.
#include <climits>
#include <cstdint>

inline int ClampToInt(std::int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
inline int SaturatingAdd(int a, std::int64_t b) { return ClampToInt(std::int64_t{a} + b); }
inline int SaturatingSub(int a, std::int64_t b) { return ClampToInt(std::int64_t{a} - b); }
