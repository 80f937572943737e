/*
 * Forwards clock reads, and the one write to the time scale, to the engine that E() returns,
 * narrowing the frame deltas to float while the running times stay double.
 */
#pragma once
// Clock short-hands for game code.
#include "engine/Engine.h"

namespace engine::Time {
inline float deltaTime() { return float(E().DeltaTime()); }
inline float unscaledDeltaTime() { return float(E().UnscaledDeltaTime()); }
inline double time() { return E().Time(); }
inline double unscaledTime() { return E().UnscaledTime(); }
inline float fixedDeltaTime() { return float(E().FixedDeltaTime()); }
inline float timeScale() { return E().TimeScale(); }
inline void setTimeScale(float s) { E().SetTimeScale(s); }
inline int64_t frameCount() { return E().FrameCount(); }
}  // namespace engine::Time
