// leveldb_build: makes the packaged level database from the level text resources.
//   leveldb_build --out FILE [--resources DIR] [--verbose]
//   leveldb_build --append-editor DIR --resources DIR [--out FILE]
//     first places the level editor's levels from DIR in the level texts of the resources (see
//     editor/EditorImport.h); with --out the database is then built from them.
// Exits 1, naming file, line and reason, when a level text does not read cleanly.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "data/LevelDatabaseBuild.h"
#include "editor/EditorImport.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path out, resources, editorDir;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--resources") && i + 1 < argc)
            (a == "--out" ? out : resources) = argv[++i];
        else if (a == "--append-editor" && i + 1 < argc)
            editorDir = argv[++i];
        else if (a == "--verbose")
            verbose = true;
        else {
            std::cerr << "usage: leveldb_build --out FILE [--resources DIR] [--verbose]\n"
                         "       leveldb_build --append-editor DIR --resources DIR [--out FILE]\n";
            return 2;
        }
    }
    if (!editorDir.empty()) {
        // The texts changed are named outright: never the resources an installed game happens to run from.
        if (resources.empty()) {
            std::cerr << "leveldb_build: --append-editor needs --resources DIR\n";
            return 2;
        }
        if (AppendEditorLevels(editorDir, resources / "Level", std::cerr) != 0) return 1;
        if (out.empty()) return 0;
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
