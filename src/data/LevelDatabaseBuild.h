#pragma once
// The build step that makes the packaged level database from the four level text resources, through
// DataLevelManager. The texts are checked first: any problem (a cell or field that is not an integer, a
// configuration line with missing fields, grids of one level with different row counts, files with
// different numbers of levels) is reported with its file and line and nothing is written, so the game
// never meets a broken row.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct LevelSourceNames {
    std::string config = "LevelConfig";
    std::string type = "LevelBrickType";
    std::string value = "LevelBrickValue";
    std::string color = "LevelBrickColor";
};

struct LevelSourceProblem {
    std::string file;  // the file in the resource store, or its resource path when it cannot be found
    int line = 0;      // 1-based line in the file; 0 for the file as a whole
    std::string reason;
    // "<file>:<line>: <reason>" (without the line when it is 0).
    std::string ToString() const;
};

// Every problem of the level text resources "Level/<name>" under the current resource root.
std::vector<LevelSourceProblem> CheckLevelSources(const LevelSourceNames& names = {});

// Checks the sources and, if they are sound, writes the database to `outPath` (through a temporary file,
// so a failed build leaves no database behind). Needs a running engine::Engine and uses its
// DataLevelManager. Messages go to `out`. Returns 0 on success, 1 when the sources have problems or the
// database cannot be written.
int BuildLevelDatabase(const std::filesystem::path& outPath, std::ostream& out, const LevelSourceNames& names = {});
