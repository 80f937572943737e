// Prints what a fixed run of a level shows (bench/LevelPlay.h RecordOutcome) and its fingerprint,
// so two builds can be compared by eye or with diff:
//   bench_record_outcome [--physics balls|box2d] LEVEL SEED ANGLE...      (LEVEL counts from 1)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LevelPlay.h"

int main(int argc, char** argv) {
#ifdef PELLORIA_PHYSICS_ENGINES
    if (argc > 2 && std::string(argv[1]) == "--physics") {
        engine::PhysicsEngine e;
        if (!engine::ParsePhysicsEngine(argv[2], e)) {
            std::fprintf(stderr, "--physics must be balls or box2d\n");
            return 2;
        }
        engine::PhysicsWorld::SetDefaultEngine(e);
        argc -= 2;
        argv += 2;
    }
#endif
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LEVEL SEED ANGLE...\n", argv[0]);
        return 2;
    }
    const int level = std::atoi(argv[1]);
    const uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    std::vector<float> angles;
    for (int i = 3; i < argc; ++i) angles.push_back(float(std::atof(argv[i])));
    std::string out, error;
    if (!levelplay::RecordOutcome(level - 1, seed, angles, out, error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        return 1;
    }
    std::printf("%sfingerprint %llu\n", out.c_str(), (unsigned long long)levelplay::Fingerprint(out));
    return 0;
}
