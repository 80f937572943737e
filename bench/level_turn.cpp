// One turn of a late level played headless, frame by frame, from the shot until the board has moved
// down: the whole turn's pace against real time and the pace of its heaviest 600 frames (ten
// seconds of play, the stretch with the most balls in flight, sped up by the game after its
// count-down). Built on older trees too, so two builds can be set side by side
// (bench/compare_turn.sh).
//
//   bench_level_turn [--level 880] [--seed 1] [--angle 100] [--runs 1] [--physics balls|box2d|both]
// (--physics needs a tree with the ball solver; "both" plays each run with each engine in turn.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LevelPlay.h"

namespace {

struct TurnResult {
    int frames = 0;
    double wall = 0;           // seconds spent in frames
    double heaviestWall = 0;   // seconds spent in the heaviest window
    int heaviestFrames = 0;
    int maxFlying = 0;
    int steps = 0;
};

bool PlayTurn(int level, uint64_t seed, float angle, TurnResult& out, std::string& error) {
    levelplay::LevelPlay play(seed);
    if (!play.Start(level - 1, error)) return false;
    play.Shoot(angle);
    std::vector<double> times;
    const int64_t steps0 = play.eng.PhysicsStepCount();
    using Clock = std::chrono::steady_clock;
    bool launched = false;
    for (int i = 0; i < 60 * 600; ++i) {
        auto t0 = Clock::now();
        play.eng.RunFrame(engine::Engine::kHeadlessFrame);
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        out.maxFlying = std::max(out.maxFlying, play.Flying());
        if (play.Flying() > 0) launched = true;
        if (launched && play.TurnOver()) break;
    }
    if (!launched) return error = "no ball was launched", false;
    if (!play.TurnOver()) return error = "the turn did not end within ten minutes of play", false;
    out.frames = int(times.size());
    out.steps = int(play.eng.PhysicsStepCount() - steps0);
    for (double t : times) out.wall += t;
    const int window = std::min(600, out.frames);
    double sum = 0;
    for (int i = 0; i < out.frames; ++i) {
        sum += times[i];
        if (i >= window) sum -= times[i - window];
        if (i >= window - 1) out.heaviestWall = std::max(out.heaviestWall, sum);
    }
    out.heaviestFrames = window;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int level = 880, runs = 1;
    uint64_t seed = 1;
    float angle = 100;
    std::vector<std::string> engines{""};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--physics")) {
            std::string which = argv[i + 1];
            engines = which == "both" ? std::vector<std::string>{"box2d", "balls"} : std::vector<std::string>{which};
        }
        if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--angle")) angle = float(std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    for (int r = 0; r < runs; ++r)
    for (const std::string& physics : engines) {
        std::string label;
        if (!physics.empty()) {
#ifdef PELLORIA_PHYSICS_ENGINES
            engine::PhysicsEngine e;
            if (!engine::ParsePhysicsEngine(physics, e)) {
                std::fprintf(stderr, "--physics must be balls, box2d or both\n");
                return 2;
            }
            engine::PhysicsWorld::SetDefaultEngine(e);
            label = physics + " ";
#else
            std::fprintf(stderr, "this tree has one physics engine: --physics is not taken\n");
            return 2;
#endif
        }
        TurnResult t;
        std::string error;
        if (!PlayTurn(level, seed, angle, t, error)) {
            std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
            return 1;
        }
        const double play = t.frames / 60.0, heavy = t.heaviestFrames / 60.0;
        std::printf("%slevel %d turn: %d frames (%.1f s of play, %d physics steps, at most %d balls in flight); "
                    "%.3f s, %.0fx real time; heaviest %d frames %.3f s, %.0fx real time\n",
                    label.c_str(), level, t.frames, play, t.steps, t.maxFlying, t.wall, play / t.wall, t.heaviestFrames,
                    t.heaviestWall, heavy / t.heaviestWall);
        std::fflush(stdout);
    }
    return 0;
}
