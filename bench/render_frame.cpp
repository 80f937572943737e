// One rendered frame of a busy board: 200 sprites (bricks and balls), 100 number texts and two
// particle bursts, software renderer, offscreen 720 x 1280.
// PELLORIA_BENCH_SHOT=<file.png> also writes the frame as a picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleBurst.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

using namespace engine;

namespace {

// Members are built in declaration order, so the engine exists before the renderer and outlives
// it. The vectors hold plain pointers into the engine's tree, letting the benchmarks move balls
// and change labels without a search. The renderer may be null; each benchmark checks it before
// drawing.
struct Scene {
    Engine eng;
    std::unique_ptr<Renderer> renderer = Renderer::CreateOffscreen(720, 1280);
    std::vector<Node*> balls;
    std::vector<Text*> numbers;

    Scene() {
        Node* root = eng.SceneRoot();
        auto* bg = root->CreateChild("Background")->AddComponent<Image>();
        bg->node()->SetAnchors({0, 0}, {1, 1});
        bg->color = Color::FromBytes(24, 28, 48);
        auto brick = Res().LoadSprite("Textures/Bricks/brick_square");
        auto skins = Res().LoadAllSprites("Textures/Skin");
        static const Color palette[] = {Color::FromBytes(255, 94, 98), Color::FromBytes(255, 176, 59),
                                        Color::FromBytes(80, 200, 120), Color::FromBytes(64, 156, 255),
                                        Color::FromBytes(180, 110, 255)};
        Node* board = root->CreateChild("Board");
        // 100 bricks with their numbers: 9 columns of 65 units.
        for (int i = 0; i < 100; ++i) {
            // Brick 0 lands at (-260, 560). Brick 99 gets column 0 and row 11, so it sits alone in
            // the last row at (-260, -155).
            int col = i % 9, row = i / 9;
            Node* b = board->CreateChild("Brick" + std::to_string(i));
            b->SetAnchoredPosition({(col - 4) * 65.f, 560.f - row * 65.f});
            b->SetSize({60, 60});
            auto* sr = b->AddComponent<SpriteRenderer>();
            sr->sprite = brick.value;
            sr->color = palette[(col + row) % 5];
            Node* label = b->CreateChild("Num");
            label->SetAnchors({0, 0}, {1, 1});
            auto* t = label->AddComponent<Text>();
            // Labels lie in 1..250 and no two of the hundred are equal, as 37 shares no factor
            // with 250. Brick 7 gives 259 % 250 = 9 and shows 10.
            t->text = std::to_string(1 + (i * 37) % 250);
            t->fontSize = 26;
            t->alignment = TextAnchor::MiddleCenter;
            t->color = Color::FromBytes(40, 40, 60);
            numbers.push_back(t);
        }
        // 100 balls in flight.
        for (int i = 0; i < 100; ++i) {
            Node* ball = board->CreateChild("Ball" + std::to_string(i));
            // The two strides scatter the balls without a random generator, so each run starts
            // alike: x in -300..299, y in -500..199. Ball 12 starts at (-264, -36).
            ball->SetAnchoredPosition({-300.f + (i * 53) % 600, -500.f + (i * 97) % 700});
            auto* sr = ball->AddComponent<SpriteRenderer>();
            // With no skins loaded no sprite is assigned, and the modulo never divides by zero.
            if (skins && !skins->empty()) sr->sprite = (*skins)[size_t(i) % skins->size()];
            sr->size = {24, 24};
            balls.push_back(ball);
        }
        for (int k = 0; k < 2; ++k) {
            Node* fx = root->CreateChild("Burst" + std::to_string(k));
            fx->SetAnchoredPosition({k ? 150.f : -150.f, 0});
            auto* p = fx->AddComponent<ParticleBurst>();
            p->seed = uint32_t(11 + k);
            p->count = 40;
            p->lifetime = {5, 6};  // stay alive for the whole run
            p->speed = {40, 160};
            p->gravity = {0, 0};
            p->startColor = palette[k];
        }
        auto* aim = root->CreateChild("Aim")->AddComponent<LineRenderer>();
        aim->SetPositions({{0, -560, 0}, {-250, 100, 0}, {-40, 400, 0}});
        aim->color = Color{1, 1, 1, 0.8f};
        eng.RunFrames(2);  // bursts emit, first layout and rasterisation
    }
};

void BM_RenderFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    // One draw ahead of the loop keeps first-draw costs out of the timing.
    scene.renderer->RenderFrame();
    for (auto _ : state) {
        scene.eng.RunFrame(Engine::kHeadlessFrame);  // particles move
        for (size_t i = 0; i < scene.balls.size(); ++i) {
            Vec2 p = scene.balls[i]->AnchoredPosition();
            // Balls rise 3 units a frame and restart at -560 once the stored y is above 600: a
            // ball at 600 still moves to 603 and wraps on the next pass.
            scene.balls[i]->SetAnchoredPosition({p.x, p.y > 600 ? -560.f : p.y + 3});
        }
        scene.renderer->RenderFrame();
    }
    // These figures describe the last frame drawn, not an average over the iterations.
    const auto& st = scene.renderer->LastStats();
    state.counters["graphics"] = st.graphics;
    state.counters["batches"] = st.batches;
    state.counters["drawn"] = st.drawn;
    state.counters["textures"] = st.textures;
    state.counters["sized"] = st.sizedTextures;
    if (const char* shot = std::getenv("PELLORIA_BENCH_SHOT"); shot && *shot) scene.renderer->Screenshot(shot);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// Score counters change every frame: each new string is laid out and rasterised.
void BM_RenderFrameChangingTexts(benchmark::State& state) {
    // No engine frame runs inside this benchmark's loop, so balls and particles stay put between
    // draws.
    Scene scene;
    if (!scene.renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // n is not reset between iterations, so none repeats an earlier one's strings: the first
        // writes 1 to 10, the second 11 to 20.
        for (int i = 0; i < 10; ++i) scene.numbers[size_t(i)]->text = std::to_string(++n);
        scene.renderer->RenderFrame();
    }
}
BENCHMARK(BM_RenderFrameChangingTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
