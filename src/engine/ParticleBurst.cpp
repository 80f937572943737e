/*
 * Simulates short-lived particles on the CPU and draws them as one batch of textured quads. Play
 * just marks a burst as pending; the next Simulate, normally reached through Update, seeds the
 * generator, emits the particles and moves them. Draw reads the particle list without changing it,
 * so pausing or stepping by hand depends on Simulate alone. Stop ends emission and leaves live
 * particles to finish, while disabling the component also clears them.
 */
#include "engine/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace engine {
namespace {

// One step of the SplitMix64 generator: the state advances by a fixed odd constant and a mixed
// copy is returned. Equal starting states give equal sequences, which is what makes a seeded burst
// repeatable.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Bursts without a seed of their own draw from this sequence, which follows the game's seed but does
// not consume the game's random numbers (drawing must not change play).
uint64_t gUnseededPlays = 0;

}  // namespace

void ParticleBurst::Describe(ComponentType<ParticleBurst>& t) {
    t.Field("count", &ParticleBurst::count);
    t.Field("lifetime", &ParticleBurst::lifetime);
    t.Field("speed", &ParticleBurst::speed);
    t.Field("size", &ParticleBurst::size);
    t.Field("startColor", &ParticleBurst::startColor);
    t.Field("color", &ParticleBurst::color);
    t.Field("gravity", &ParticleBurst::gravity);
    t.Field("direction", &ParticleBurst::direction);
    t.Field("spreadAngle", &ParticleBurst::spreadAngle);
    t.Field("endSize", &ParticleBurst::endSize);
    t.Field("fadeOut", &ParticleBurst::fadeOut);
    t.Field("sprite", &ParticleBurst::sprite);
    t.Field("seed", &ParticleBurst::seed);
    t.Field("playOnEnable", &ParticleBurst::playOnEnable);
    t.Field("loop", &ParticleBurst::loop);
    t.Field("duration", &ParticleBurst::duration);
    t.Field("useScaledTime", &ParticleBurst::useScaledTime);
}

// Particles still alive from an earlier burst are kept. Calling this twice before the next step
// still gives one burst, since pending_ is a flag and not a count.
void ParticleBurst::Play() {
    playing_ = true;
    pending_ = true;
    sinceBurst_ = 0;
}

void ParticleBurst::Stop() {
    playing_ = false;
    pending_ = false;
}

void ParticleBurst::Clear() { particles_.clear(); }

void ParticleBurst::SetStartColorAll(Node* node, Color c) {
    if (!node) return;
    for (auto* b : node->GetComponentsInChildren<ParticleBurst>(true)) b->startColor = c;
}

void ParticleBurst::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() {
    Stop();
    Clear();
}

void ParticleBurst::Update() {
    Engine* e = Engine::Current();
    if (!e) return;
    Simulate(float(useScaledTime ? e->DeltaTime() : e->UnscaledDeltaTime()));
}

// Keeps the top 53 bits and divides by 2^53, which gives a double from 0 to just under 1.
// Narrowing to float can round the largest values up to 1.
float ParticleBurst::Rand01() { return float(double(SplitMix(rng_) >> 11) * (1.0 / 9007199254740992.0)); }

float ParticleBurst::RandRange(Vec2 range) { return range.x + (range.y - range.x) * Rand01(); }

// A direction of 90 with a spread of 60 gives angles from 60 to 120 degrees. The random draws run
// in a fixed order (angle, speed, lifetime, size), and changing it changes what a given seed looks
// like.
void ParticleBurst::Emit() {
    int n = std::clamp(count, 0, 10000);
    particles_.reserve(particles_.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        Particle p;
        float angle = direction + (Rand01() - 0.5f) * spreadAngle;
        p.vel = Vec2{1, 0}.Rotated(angle) * RandRange(speed);
        // Kept above zero because Draw divides the age by it.
        p.life = std::max(0.01f, RandRange(lifetime));
        p.size = std::max(0.f, RandRange(size));
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleBurst::Simulate(float dt) {
    // Emission waits for the first step after Play, so whoever activated the burst can still place and
    // colour it in the same frame.
    if (pending_) {
        pending_ = false;
        // Seeded here, not in Play, so a seed set after activation still counts.
        rng_ = seed != 0 ? uint64_t(seed) : (Random::Seed() ^ (0xb5ad4eceda1ce2a9ULL * ++gUnseededPlays));
        Emit();
    } else if (playing_ && loop && duration > 0) {
        sinceBurst_ += dt;
        // A long frame can owe several bursts, and the remainder carries over: with duration 1,
        // 0.4 s waited and a step of 1.8 s, two bursts are emitted and 0.2 s is left. The check
        // for duration > 0 above keeps this loop finite.
        while (sinceBurst_ >= duration) {
            sinceBurst_ -= duration;
            Emit();
        }
    }
    if (dt > 0) {
        for (auto& p : particles_) {
            p.age += dt;
            // Velocity is updated before position, so the new velocity already counts in this
            // step.
            p.vel += gravity * dt;
            p.pos += p.vel * dt;
        }
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age >= p.life; }),
                         particles_.end());
    }
    if (playing_ && !loop && !pending_ && particles_.empty()) playing_ = false;
}

void ParticleBurst::Draw(RenderContext& ctx) {
    if (particles_.empty()) return;
    const Affine& m = ctx.Transform();
    float maxSize = 0;
    for (auto& p : particles_) maxSize = std::max(maxSize, p.size);
    Vec2 sc = m.Scale();
    TextureRef tex = sprite ? ctx.SpriteTexture(sprite, maxSize * sc.x * ctx.PixelScale(), maxSize * sc.y * ctx.PixelScale())
                            : ctx.DotTexture();
    if (!tex) tex = ctx.DotTexture();
    thread_local std::vector<DrawVertex> verts;
    thread_local std::vector<int> idx;
    verts.clear();
    idx.clear();
    for (auto& p : particles_) {
        float t = Clamp01(p.age / p.life);
        // With size 20, endSize 0.2 and half the life gone, the factor is 1 - 0.8 * 0.5 = 0.6 and
        // the half width is 6.
        float half = p.size * (1.f + (endSize - 1.f) * t) * 0.5f;
        if (half <= 0) continue;
        Color c = p.color * color;
        if (fadeOut) c.a *= 1.f - t;
        if (c.a <= 0) continue;
        // Index of this quad's first vertex; its two triangles share the diagonal from base to
        // base + 2.
        int base = int(verts.size());
        verts.push_back({m.Apply(p.pos + Vec2{-half, -half}), {0, 1}, c});
        verts.push_back({m.Apply(p.pos + Vec2{half, -half}), {1, 1}, c});
        verts.push_back({m.Apply(p.pos + Vec2{half, half}), {1, 0}, c});
        verts.push_back({m.Apply(p.pos + Vec2{-half, half}), {0, 0}, c});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    ctx.DrawTriangles(tex.texture, verts.data(), verts.size(), idx.data(), idx.size());
}

PELLORIA_COMPONENT(ParticleBurst);

}  // namespace engine
