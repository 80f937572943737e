// Cost of one frame of level play at its busiest: 300 balls from the pool flying in the walled board
// under 13 full floors of bricks, one fixed physics step (contacts, brick hits and their value texts,
// hit animations and board updates) plus the frame's updates, tasks and tweens.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Colliders.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/WidgetPool.h"
#include "shell/UIControl.h"

using namespace engine;

namespace {

constexpr int kBalls = 300;
constexpr int kFloors = 13;
constexpr float kCell = UIControl::SLIDELENGTH;
// With 65-unit cells the inner half-width is 4.5 x 65 = 292.5, room for nine columns. kBottom has
// to stay equal to -kTop, because the side walls are centred on y = 0 and take their height from
// kTop alone.
constexpr float kInnerX = 4.5f * kCell, kTop = 560, kBottom = -560, kWall = 40;
// The newest floor sits just under the top wall; the oldest ends above the balls' start area.
constexpr float kNewestFloorY = kTop - kCell / 2 - 5;
constexpr int kWarmUpFrames = 50;

std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloria-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the string itself becomes the path;
    // an empty string means failure.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

void Wall(Node* parent, Vec2 center, Vec2 size) {
    Node* n = parent->CreateChild("Wall");
    n->SetWorldPosition(center);
    n->SetLayer(5);
    auto* box = n->AddComponent<BoxCollider2D>(size);
    box->SetFriction(0);
    box->SetRestitution(1);
}

// Builds a play screen by hand instead of loading the main scene: the control first, then walls,
// board and balls. The engine is the first member and so is destroyed last; the other members are
// plain pointers into objects that live in its scene or come from the pool.
struct Play {
    Engine eng;
    UIControl* ctrl = nullptr;
    UIBoardLevel* board = nullptr;
    std::vector<NewBall*> balls;

    Play() {
        Node* root = eng.SceneRoot();
        ctrl = root->CreateChild("UIControl")->AddComponent<UIControl>();
        ctrl->SetEnabled(false);  // no start-up: the selection is set here
        gUIControl = ctrl;
        Node* canvas = root->CreateChild("Canvas");
        ctrl->canvas = canvas;
        ctrl->mGameMode = 1;
        ctrl->mBallSpeed = 12;
        ctrl->mGameMaxValue = 1000000;
        if (auto sprites = Res().LoadAllSprites("Textures/Skin")) ctrl->mSkins = *sprites.value;
        NewBall::SetupLayerCollisions(eng.Physics());

        Node* s = canvas->CreateChild("UIGameLevel");
        auto* screen = s->AddComponent<UIGameLevel>();
        ctrl->uiGameLevel = screen;
        Wall(s, {-kInnerX - kWall / 2, 0}, {kWall, 2 * kTop + 2 * kWall});
        Wall(s, {kInnerX + kWall / 2, 0}, {kWall, 2 * kTop + 2 * kWall});
        Wall(s, {0, kTop + kWall / 2}, {2 * kInnerX + 2 * kWall, kWall});
        Wall(s, {0, kBottom - kWall / 2}, {2 * kInnerX + 2 * kWall, kWall});

        // The board settles with floor f at kNewestFloorY - (kFloors - 1 - f) x 65.
        Node* area = s->CreateChild("BoardArea");
        // With 65-unit cells the sum comes to 587.5 - kStartY. Floor 12, the newest, then rests at
        // 522.5 and floor 0 at 522.5 - 12 x 65 = -257.5.
        area->SetWorldPosition({0, kNewestFloorY - (kFloors - 1) * kCell - UIBoardLevel::kStartY + kFloors * kCell});
        Node* b = area->CreateChild("Board");
        Node* bricks = b->CreateChild("Bricks");
        // Four cells left of the middle, 4 x 65 = 260, is the centre of the leftmost of the nine
        // cells between the side walls.
        bricks->SetAnchoredPosition({-4 * kCell, 0});
        board = b->AddComponent<UIBoardLevel>();
        board->mBrickParent = bricks;
        screen->mBoard = board;

        // Values high enough that no brick breaks while it is measured.
        std::vector<std::vector<int>> types(kFloors, std::vector<int>(9, 1));
        std::vector<std::vector<int>> values(kFloors, std::vector<int>(9, 1000000));
        std::vector<std::vector<std::string>> colours(kFloors, std::vector<std::string>(9, ""));
        board->StartLevelNewGame(types, values, colours);
        for (int i = 0; i < 90; ++i) eng.RunFrame(Engine::kHeadlessFrame);
        // The first kStartFloors floors come with the new game, so only the rest are brought in
        // here, each given 40 frames to finish moving before the next.
        for (int f = UIBoardLevel::kStartFloors; f < kFloors; ++f) {
            board->NextFloor();
            for (int i = 0; i < 40; ++i) eng.RunFrame(Engine::kHeadlessFrame);
        }

        Node* gun = s->CreateChild("Gun");
        gun->SetWorldPosition({0, kBottom + 40});
        WidgetPool* pool = WidgetPool::Instance();
        pool->Init();
        const float lowestFloorY = kNewestFloorY - (kFloors - 1) * kCell - kCell / 2;
        for (int i = 0; i < kBalls; ++i) {
            NewBall* ball = pool->PopBall();
            // An exhausted pool leaves fewer than kBalls in the vector; the benchmark checks that
            // count before it measures.
            if (!ball) break;
            // Fan of directions, spread over the free area below the bricks.
            const float angle = 20 + 140 * float(i) / kBalls;
            // Directions run from 20 degrees for ball 0 through 90 for ball 150 to just under 160,
            // so no ball starts out nearly level and bounces only between the side walls.
            ball->InitForNormal(gun, {1, 1, 1}, NewBall::GetNewVelocity(angle));
            const float x = -kInnerX + 30 + std::fmod(float(i) * 37.0f, 2 * kInnerX - 60);
            // The lowest floor's underside is at -290, so y stays between -530 and -320, 30 clear
            // of both the bottom wall and the bricks. The strides 37 and 53 wrap at different
            // lengths (525 and 210), which scatters the balls without random numbers: ball 4 gets
            // 212 mod 210 = 2, so y = -528.
            const float y = kBottom + 30 + std::fmod(float(i) * 53.0f, lowestFloorY - kBottom - 60);
            ball->node()->SetWorldPosition({x, y});
            ball->Shoot();
            balls.push_back(ball);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) eng.RunFrame(eng.FixedDeltaTime());
    }
    // The global must not outlive the control it points to, which goes with the engine right after
    // this body.
    ~Play() { gUIControl = nullptr; }
};

void BM_BoardFixedStepAndUpdate(benchmark::State& state) {
    SetLogLevel(LogLevel::Warning);
    const std::string dir = TempDir();
    PrefStore::Reset();
    // Has to come before Play is built, since the engine and the stores open files in this
    // directory. The inner block ends Play's life before the directory is removed.
    SetDataDir(dir);
    {
        Play play;
        if (int(play.balls.size()) != kBalls || play.board->LiveBricks().size() != size_t(kFloors * 9)) {
            state.SkipWithError("the board or the balls could not be set up (templates missing?)");
            return;
        }
        // Sums the rank lost by the live bricks since the start, so the difference of two calls
        // gives the hits between them. The literal must match the starting value given to the
        // board, and a brick that broke would drop out of the sum along with its hits.
        auto hits = [&play] {
            long total = 0;
            for (auto& brick : play.board->LiveBricks()) total += 1000000 - brick->mRank;
            return total;
        };
        const int64_t steps = play.eng.PhysicsStepCount();
        const long hitsBefore = hits();
        // A frame as long as the fixed step should hold one physics step; steps_per_frame reports
        // whether it did.
        for (auto _ : state) play.eng.RunFrame(play.eng.FixedDeltaTime());
        state.counters["brick_hits_per_frame"] = double(hits() - hitsBefore) / double(state.iterations());
        state.counters["balls"] = double(play.balls.size());
        state.counters["bricks"] = double(play.board->LiveBricks().size());
        state.counters["steps_per_frame"] = double(play.eng.PhysicsStepCount() - steps) / double(state.iterations());
    }
    PrefStore::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// With a minimum time the library picks the iteration count and may call the function several
// times, each call building a new board. The counters are therefore divided by the iterations of
// their own call.
BENCHMARK(BM_BoardFixedStepAndUpdate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
