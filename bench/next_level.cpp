// Choosing the next level on the packaged level database: the row read alone at its position
// (DataLevelManager::GetLevelDataAt, what the game does) against the whole catalogue read and indexed
// (what it did), in turns, median microseconds per choice at a few positions. Opened read-only.
//
//   bench_next_level [--db Data/levels.db beside the bench] [--runs 200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataLevelManager.h"
#include "data/LevelDatabase.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    std::string file =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Data" / "levels.db").string();
    int runs = 200;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--db") && i + 1 < argc)
            file = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::atoi(argv[++i]);
    }
    engine::SetLogLevel(engine::LogLevel::Error);
    engine::Engine eng;
    auto* db = eng.SceneRoot()->CreateChild("Levels")->AddComponent<LevelDatabaseConnection>();
    if (!db->OpenFile(file, engine::SqlOpenMode::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    DataLevelManager* manager = DataLevelManager::Instance();
    manager->dbManager = db;
    const int count = int(manager->GetAllLevelData().size());
    std::printf("%s: %d levels\n", file.c_str(), count);
    using Clock = std::chrono::steady_clock;
    for (int position : {1, 100, 500, count - 1}) {
        std::vector<double> whole, alone;
        size_t check = 0;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            std::vector<DataLevel> all = manager->GetAllLevelData();
            check += all[size_t(position)].brick_type.size();
            auto t1 = Clock::now();
            std::optional<DataLevel> row = manager->GetLevelDataAt(position);
            check -= row ? row->brick_type.size() : 0;
            auto t2 = Clock::now();
            whole.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            alone.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
        std::printf("position %4d: whole catalogue %8.1f us, the row alone %6.1f us (%s)\n", position,
                    Median(whole), Median(alone), check == 0 ? "same row" : "DIFFERENT ROWS");
    }
    return 0;
}
