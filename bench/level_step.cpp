// The cost of a fixed step on a late level's real play screen, by the number of balls in flight, set
// beside Box2D's own b2World::Step of the same world in the same steps. One shot of the level's own
// balls is played to the end of the turn (the game speeds up to time scale 2 after its count-down);
// with --double-life the shot carries the double-life prop, so balls stay in flight longer.
//
// "engine step" is PhysicsWorld::Step: node transforms into Box2D, Box2D's step, moved bodies back
// to their nodes. "frame per step" is the whole headless frame (fixed updates, contact messages and
// the game's handlers, updates, tasks, tweens) divided by its steps.
//
//   bench_level_step [--level 960] [--angle 108] [--double-life 1] [--balls 25,100]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "LevelPlay.h"
#include "engine/Physics.h"

namespace {

struct Bucket {
    double step = 0, box2d = 0, frame = 0;
    int64_t steps = 0, frameSteps = 0;
    int frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int level = 960;
    float angle = 108;
    bool doubleLife = true;
    std::vector<int> counts{25, 100};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--angle")) angle = float(std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--double-life")) doubleLife = std::atoi(argv[i + 1]) != 0;
        else if (!std::strcmp(argv[i], "--balls")) {
            counts.clear();
            std::stringstream in(argv[i + 1]);
            for (std::string part; std::getline(in, part, ',');) counts.push_back(std::atoi(part.c_str()));
        }
    }
    levelplay::LevelPlay play(1);
    std::string error;
    if (!play.Start(level - 1, error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        return 1;
    }
    play.screen->isDoubleLife = doubleLife;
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
        const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
        const auto& after = world.Timing();
        if (play.eng.TimeScale() < 2) continue;
        for (size_t k = 0; k < counts.size(); ++k) {
            if (std::abs(flying - counts[k]) * 10 > counts[k]) continue;
            Bucket& b = buckets[k];
            b.step += after.stepSeconds - before.stepSeconds;
            b.box2d += after.box2dSeconds - before.box2dSeconds;
            b.steps += after.steps - before.steps;
            b.frame += frame;
            b.frameSteps += play.eng.PhysicsStepCount() - steps0;
            ++b.frames;
        }
    }
    std::printf("level %d, shot at %.0f degrees%s, at most %d balls in flight\n", level, angle,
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
        std::printf("  %d balls in flight (+-10%%), time scale 2, %d frames, %lld steps: engine step %.1f us, "
                    "Box2D step %.1f us, ratio %.2f; frame per step %.1f us\n",
                    counts[k], b.frames, (long long)b.steps, b.step * us, b.box2d * us, b.step / b.box2d,
                    b.frame * 1e6 / double(b.frameSteps));
    }
    return missing ? 1 : 0;
}
