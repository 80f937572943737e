#pragma once
// A burst of particles (brick breaks, rewards, fire). Particles live in the node's space, start at its
// pivot, fly out inside the spread cone, fall with gravity, fade and shrink. Plays when enabled (if
// playOnEnable) or on Play(). The same seed gives the same burst.
//
// Template keys: "count", "lifetime" (s, number or [min, max]), "speed" (canvas units/s, number or
// [min, max]), "size" (diameter, canvas units, number or [min, max]), "startColor", "gravity"
// ([x, y] canvas units/s^2), "direction" (degrees, 90 = up), "spreadAngle" (degrees, 360 = all
// round), "endSize" (size factor at the end of life), "fadeOut", "sprite", "seed" (0 = a fresh
// seed per play), "playOnEnable", "loop", "duration" (s between bursts when looping),
// "useScaledTime".
#include <cstdint>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Registry.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

class ParticleBurst : public Graphic {
public:
    ParticleBurst() { raycastTarget = false; }

    int count = 20;
    Vec2 lifetime{0.5f, 0.9f};
    Vec2 speed{200, 500};
    Vec2 size{10, 22};
    Color startColor = Color::White();
    Vec2 gravity{0, -900};
    float direction = 90;
    float spreadAngle = 360;
    float endSize = 0.2f;
    bool fadeOut = true;
    SpritePtr sprite;  // null: a soft round dot
    uint32_t seed = 0;
    bool playOnEnable = true;
    bool loop = false;
    float duration = 1;
    bool useScaledTime = true;

    static void Describe(ComponentType<ParticleBurst>& t);

    void Play();
    void Stop();   // no new bursts; live particles finish
    void Clear();  // removes live particles
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return int(particles_.size()); }
    // Advances the simulation (Update calls it with the frame's delta).
    void Simulate(float dt);

    // Sets the start colour of every burst on the node and below it (inactive ones too), and recolours
    // particles already flying.
    static void SetStartColorAll(Node* node, Color c);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Draw(RenderContext& ctx) override;

    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1, size = 1;
        Color color;
    };
    const std::vector<Particle>& Particles() const { return particles_; }

private:
    void Emit();
    float Rand01();
    float RandRange(Vec2 range);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool pending_ = false;  // a burst is due at the next step
    float sinceBurst_ = 0;
    uint64_t rng_ = 0;
};

}  // namespace engine
