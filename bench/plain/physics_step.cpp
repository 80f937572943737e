// The physics step benchmark's engine-world figures without the benchmark library, so the same loop
// runs natively and as WebAssembly under node (the web build's bench_physics_step.js): per engine and
// ball count, the core step (Box2D's b2World::Step, or the ball solver's part) in microseconds, the
// median of five runs of the same 1500 steps after the warm-up, and the ratio of the two.
//
//   bench_physics_step_plain [--runs 5]          node build/web/bench_physics_step.js [--runs 5]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../PhysicsScene.h"

using namespace physicsscene;

namespace {

struct Core {
    double us, rawUs;  // without and with the clock's cost in each timed part
};

Core CoreMicroseconds(int balls, PhysicsEngine physics, double clockRead) {
    EngineScene s(balls, physics);
    for (int i = 0; i < kWarmUpSteps; ++i) s.eng.RunFrame(0.02);
    PhysicsWorld& w = s.eng.Physics();
    w.SetStepTiming(true);
    w.ResetTiming();
    for (int i = 0; i < kMeasuredSteps; ++i) {
        w.Step(0.02f);
        w.DeliverCallbacks();
    }
    const auto& t = w.Timing();
    return {1e6 * CoreSeconds(t, clockRead), 1e6 * CoreSeconds(t, 0)};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    const double clockRead = ClockReadSeconds();
    std::printf("core step, median of %d runs of %d steps, without the clock's %.1f ns in each timed part\n",
                runs, kMeasuredSteps, 1e9 * clockRead);
    std::printf("balls  box2d us  balls us  ratio   (with the clock: box2d us  balls us  ratio)\n");
    for (int balls : {25, 500, 600}) {
        std::vector<double> box2d, solver, box2dRaw, solverRaw;
        for (int r = 0; r < runs; ++r) {
            const Core b = CoreMicroseconds(balls, PhysicsEngine::Box2D, clockRead);
            const Core s = CoreMicroseconds(balls, PhysicsEngine::Balls, clockRead);
            box2d.push_back(b.us);
            box2dRaw.push_back(b.rawUs);
            solver.push_back(s.us);
            solverRaw.push_back(s.rawUs);
        }
        const double b = Median(box2d), s = Median(solver), br = Median(box2dRaw), sr = Median(solverRaw);
        std::printf("%5d  %8.1f  %8.2f  %5.1fx                %8.1f  %8.2f  %5.1fx\n", balls, b, s, b / s, br,
                    sr, br / sr);
    }
    return 0;
}
