// The cost of a fixed step on a late level's real play screen, by the number of balls in flight, set
// beside Box2D's own b2World::Step of the same world in the same steps. One shot of the level's own
// balls is played to the end of the turn (the game speeds up to time scale 2 after its count-down);
// with --double-life the shot carries the double-life prop, so balls stay in flight longer.
//
// "engine step" is PhysicsWorld::Step: node transforms into Box2D, Box2D's step, moved bodies back
// to their nodes. "frame per step" is the whole headless frame (fixed updates, contact messages and
// the game's handlers, updates, tasks, tweens) divided by its steps.
//
// With the ball solver, "Box2D step" is what Box2D still steps (trigger overlaps of moved shapes)
// plus the solver's own part. "physics share" is the engine step's part of the frame.
//
// --shot-balls N fires N balls instead of the level's own; --render draws every frame with the
// software renderer (the frame and its share then include the drawing).
//
//   bench_level_step [--level 960] [--angle 108] [--double-life 1] [--balls 25,100] [--physics balls|box2d]
//                    [--shot-balls N] [--render 1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LevelPlay.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"

namespace {

struct Bucket {
    double step = 0, box2d = 0, solver = 0, frame = 0;
    int64_t steps = 0, frameSteps = 0;
    int frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int level = 960;
    float angle = 108;
    bool doubleLife = true;
    std::vector<int> counts{25, 100};
    std::string physics;
    int shotBalls = 0;
    bool render = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--shot-balls")) shotBalls = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--render")) render = std::atoi(argv[i + 1]) != 0;
        if (!std::strcmp(argv[i], "--physics")) physics = argv[i + 1];
        if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--angle")) angle = float(std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--double-life")) doubleLife = std::atoi(argv[i + 1]) != 0;
        else if (!std::strcmp(argv[i], "--balls")) {
            counts.clear();
            std::stringstream in(argv[i + 1]);
            for (std::string part; std::getline(in, part, ',');) counts.push_back(std::atoi(part.c_str()));
        }
    }
#ifdef PELLORIA_PHYSICS_ENGINES
    if (!physics.empty()) {
        engine::PhysicsEngine e;
        if (!engine::ParsePhysicsEngine(physics, e)) {
            std::fprintf(stderr, "--physics must be balls or box2d\n");
            return 2;
        }
        engine::PhysicsWorld::SetDefaultEngine(e);
    }
    physics = engine::PhysicsEngineName(engine::PhysicsWorld::DefaultEngine());
#else
    if (!physics.empty()) {
        std::fprintf(stderr, "this tree has one physics engine: --physics is not taken\n");
        return 2;
    }
    physics = "box2d";
#endif
    levelplay::LevelPlay play(1);
    std::unique_ptr<engine::Renderer> renderer;
    if (render) {
        renderer = engine::Renderer::CreateOffscreen(720, 1280);
        if (!renderer) return 1;
        renderer->Attach(play.eng);
    }
    std::string error;
    if (!play.Start(level - 1, error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        return 1;
    }
    play.screen->isDoubleLife = doubleLife;
    if (shotBalls > 0) play.screen->mCurrentBallsNum = shotBalls;
    play.Shoot(angle);
    engine::PhysicsWorld& world = play.eng.Physics();
    world.SetStepTiming(true);
    // Frames are put in the bucket of the count they start with: within a tenth of it.
    std::vector<Bucket> buckets(counts.size());
    using Clock = std::chrono::steady_clock;
    int maxFlying = 0;
    bool launched = false;
    for (int i = 0; i < 60 * 600 && !(launched && play.TurnOver()); ++i) {
        const int flying = play.Flying();
        maxFlying = std::max(maxFlying, flying);
        launched = launched || flying > 0;
        const auto before = world.Timing();
        const int64_t steps0 = play.eng.PhysicsStepCount();
        auto t0 = Clock::now();
        play.eng.RunFrame(engine::Engine::kHeadlessFrame);
        if (renderer) renderer->RenderFrame();
        const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
        const auto& after = world.Timing();
        if (play.eng.TimeScale() < 2) continue;
        for (size_t k = 0; k < counts.size(); ++k) {
            if (std::abs(flying - counts[k]) * 10 > counts[k]) continue;
            Bucket& b = buckets[k];
            b.step += after.stepSeconds - before.stepSeconds;
            b.box2d += after.box2dSeconds - before.box2dSeconds;
#ifdef PELLORIA_PHYSICS_ENGINES
            b.solver += after.solverSeconds - before.solverSeconds;
#endif
            b.steps += after.steps - before.steps;
            b.frame += frame;
            b.frameSteps += play.eng.PhysicsStepCount() - steps0;
            ++b.frames;
        }
    }
    std::printf("%s: level %d, shot at %.0f degrees%s, at most %d balls in flight\n", physics.c_str(), level, angle,
                doubleLife ? " with the double-life prop" : "", maxFlying);
    int missing = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        const Bucket& b = buckets[k];
        if (b.steps == 0) {
            std::printf("  %d balls in flight: no frame at time scale 2\n", counts[k]);
            ++missing;
            continue;
        }
        const double us = 1e6 / double(b.steps);
        const double frameStep = b.frame * 1e6 / double(b.frameSteps);
        std::printf("  %d balls in flight (+-10%%), time scale 2, %d frames, %lld steps: engine step %.1f us, "
                    "Box2D step %.1f us, solver %.1f us; frame per step %.1f us, physics share %.0f%%\n",
                    counts[k], b.frames, (long long)b.steps, b.step * us, b.box2d * us, b.solver * us, frameStep,
                    100 * b.step * us / frameStep);
    }
    return missing ? 1 : 0;
}
