#pragma once
// Physics over Box2D (being built).
namespace engine {
class PhysicsWorld {
public:
    void Step(float dt) {}
    void DeliverCallbacks() {}
};
}  // namespace engine
