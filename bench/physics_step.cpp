// Cost of one fixed physics step with 25, 500 or 600 balls bouncing in a nine-column box with 100
// bricks: through the engine (components, node sync, queued messages) with each physics engine
// (Box2D, the ball solver) side by side, and the same world in Box2D alone. "core us" is the
// engine's own part of the step: Box2D's b2World::Step, plus the ball solver with the solver, without
// the clock's own cost in each timed part ("core with clock us" keeps it).
//
//   bench_physics_step [--physics box2d|balls|both] [benchmark options]
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "PhysicsScene.h"

using namespace engine;

namespace {

using namespace physicsscene;

PhysicsEngine EngineArg(const benchmark::State& state) {
    return state.range(1) ? PhysicsEngine::Balls : PhysicsEngine::Box2D;
}

void Label(benchmark::State& state) {
    state.SetLabel(std::string(PhysicsEngineName(EngineArg(state))) + " " + std::to_string(state.range(0)) + " balls");
}

// A whole headless frame holding exactly one fixed step.
void BM_EngineFrameOneStep(benchmark::State& state) {
    EngineScene s(int(state.range(0)), EngineArg(state));
    for (int i = 0; i < kWarmUpSteps; ++i) s.eng.RunFrame(0.02);
    int64_t before = s.hits;
    for (auto _ : state) s.eng.RunFrame(0.02);
    state.counters["enters/step"] = benchmark::Counter(double(s.hits - before) / double(state.iterations()));
    Label(state);
}

// The physics world's part of that frame: sync, step, write-back, message delivery.
void BM_EngineWorldStep(benchmark::State& state) {
    EngineScene s(int(state.range(0)), EngineArg(state));
    for (int i = 0; i < kWarmUpSteps; ++i) s.eng.RunFrame(0.02);
    PhysicsWorld& w = s.eng.Physics();
    w.SetStepTiming(true);
    w.ResetTiming();
    for (auto _ : state) {
        w.Step(0.02f);
        w.DeliverCallbacks();
    }
    const auto& t = w.Timing();
    static const double clockRead = ClockReadSeconds();
    state.counters["core us"] = 1e6 * CoreSeconds(t, clockRead);
    state.counters["core with clock us"] = 1e6 * CoreSeconds(t, 0);
    state.counters["box2d us"] = 1e6 * t.box2dSeconds / double(t.steps);
    state.counters["solver us"] = 1e6 * t.solverSeconds / double(t.steps);
    state.counters["solver balls"] = w.SolverBallCount();
    Label(state);
}

void BM_Box2DAloneStep(benchmark::State& state) {
    Box2DScene s(int(state.range(0)));
    for (int i = 0; i < kWarmUpSteps; ++i) s.world.Step(0.02f, 8, 3);
    for (auto _ : state) s.world.Step(0.02f, 8, 3);
    state.counters["pairs"] = s.world.GetContactCount();
}

// Which engines to run (--physics), read before the benchmark library sees the arguments.
bool gBox2D = true, gBalls = true;

void EngineArgs(benchmark::internal::Benchmark* b) {
    for (int balls : {25, 500, 600})
        for (int e = 0; e < 2; ++e)
            if (e ? gBalls : gBox2D) b->Args({balls, e});
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && !std::strcmp(argv[i], "--physics") && i + 1 < argc) {
            std::string which = argv[++i];
            gBox2D = which == "box2d" || which == "both";
            gBalls = which == "balls" || which == "both";
            continue;
        }
        rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    benchmark::RegisterBenchmark("BM_EngineFrameOneStep", BM_EngineFrameOneStep)
        ->Apply(EngineArgs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kMeasuredSteps);
    benchmark::RegisterBenchmark("BM_EngineWorldStep", BM_EngineWorldStep)
        ->Apply(EngineArgs)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kMeasuredSteps);
    if (gBox2D)
        benchmark::RegisterBenchmark("BM_Box2DAloneStep", BM_Box2DAloneStep)
            ->Arg(25)
            ->Arg(500)
            ->Arg(600)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(kMeasuredSteps);
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
