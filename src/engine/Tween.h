#pragma once
// Tweens (being built).
namespace engine {
class TweenManager {
public:
    void Update(float dt, float unscaledDt) {}
};
}  // namespace engine
