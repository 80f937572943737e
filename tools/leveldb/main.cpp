// leveldb_build: makes the packaged level database from the level text resources.
//   leveldb_build --out FILE [--resources DIR] [--verbose]
// Exits 1, naming file, line and reason, when a level text does not read cleanly.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "data/LevelDatabaseBuild.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path out, resources;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--resources") && i + 1 < argc)
            (a == "--out" ? out : resources) = argv[++i];
        else if (a == "--verbose")
            verbose = true;
        else {
            std::cerr << "usage: leveldb_build --out FILE [--resources DIR] [--verbose]\n";
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << "leveldb_build: --out FILE is required\n";
        return 2;
    }
    if (!resources.empty() && !engine::Res().SetRoot(resources)) return 2;
    if (!verbose) engine::SetLogLevel(engine::LogLevel::Warning);

    // The readers keep a saved record of what they read: give them a scratch data directory, not the
    // player's.
    std::string scratch = (fs::temp_directory_path() / "pelloria-leveldb-XXXXXX").string();
    if (!mkdtemp(scratch.data()) || !engine::SetDataDir(scratch)) {
        std::cerr << "leveldb_build: cannot make a scratch data directory\n";
        return 1;
    }
    int rc = 1;
    {
        engine::Engine eng;
        rc = BuildLevelDatabase(out, std::cerr);
    }
    engine::PrefStore::Reset();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return rc;
}
