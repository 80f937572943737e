/*
 * Turns four level text files, read in parallel line by line, into the packaged level database.
 * CheckLevelSources first goes through all of them and gathers the problems, so one run can report
 * many mistakes; BuildLevelDatabase writes nothing while any remain. The database is then built in
 * a ".part" file through the game's own DataLevelManager, stamped with a version made from its
 * rows, and renamed into place. A source problem or failed write also removes an earlier output
 * file.
 */
#include "data/LevelDatabaseBuild.h"

#include <optional>
#include <system_error>

#include "data/DataCsvReader.h"
#include "data/DataLevel.h"
#include "data/LevelValidation.h"
#include "data/DataLevelManager.h"
#include "data/LevelDatabase.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Cells in a row of the board; the type, value and colour grids all have to match it.
constexpr int kColumns = 9;
constexpr size_t kConfigFields = 5;  // number, ball count, target score, colourful flag, maximum value

// One text file: the name shown in messages, and its lines, which stay unset when it could not be
// read.
struct Source {
    std::string file;
    std::optional<std::vector<DataCsvReader::NumberedLine>> lines;
};

// Reports through `problems` whenever `lines` stays unset, and the caller relies on that. If the
// file is not found, its relative path serves as the name in messages.
Source ReadSource(DataCsvReader& csv, const std::string& name, std::vector<LevelSourceProblem>& problems) {
    Source s;
    const std::string path = "Level/" + name;
    std::string error;
    fs::path located = engine::Res().Locate(path, engine::ResourceKind::Text, &error);
    s.file = located.empty() ? path : located.string();
    if (located.empty()) {
        problems.push_back({s.file, 0, "cannot read the level text resource" + (error.empty() ? "" : ": " + error)});
        return s;
    }
    s.lines = csv.ReadResourceLevelNumberedLines(name);
    if (!s.lines) problems.push_back({s.file, 0, "cannot read the level text resource"});
    return s;
}

// Row and cell shape of one integer grid line; the grid when it parses.
std::optional<DataCsvReader::Grid> CheckGrid(const Source& src, const DataCsvReader::NumberedLine& line,
                                             const char* what, std::vector<LevelSourceProblem>& problems) {
    // Stops at the first fault, so one grid line yields at most one problem here. Rows are counted
    // from 0 in the message.
    std::string error;
    auto grid = DataCsvReader::SplitStrAndChangeToListInt(line.text, &error);
    if (!grid) {
        problems.push_back({src.file, line.line, std::string(what) + " grid: " + error});
        return std::nullopt;
    }
    for (size_t r = 0; r < grid->size(); ++r) {
        if ((*grid)[r].size() != kColumns) {
            problems.push_back({src.file, line.line,
                                std::string(what) + " grid: row " + std::to_string(r) + " has " +
                                    std::to_string((*grid)[r].size()) + " cells, expected " +
                                    std::to_string(kColumns)});
            return std::nullopt;
        }
    }
    return grid;
}

}  // namespace

std::string LevelSourceProblem::ToString() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason;
}

// An empty result means the sources can be built. Line i of each file describes the same level, so
// the position in the file, not the number written in the line, ties the four together.
std::vector<LevelSourceProblem> CheckLevelSources(const LevelSourceNames& names) {
    std::vector<LevelSourceProblem> problems;
    DataCsvReader* csv = DataCsvReader::Instance();
    if (!csv) return {{"", 0, "no level text reader"}};
    const Source config = ReadSource(*csv, names.config, problems);
    const Source types = ReadSource(*csv, names.type, problems);
    const Source values = ReadSource(*csv, names.value, problems);
    const Source colors = ReadSource(*csv, names.color, problems);
    // The steps below read `lines` without testing it, so they may run only when all four files
    // were read.
    if (!problems.empty()) return problems;

    const size_t count = config.lines->size();
    if (count == 0) problems.push_back({config.file, 0, "holds no level; a catalogue needs at least one"});
    // A wrong count does not end the check; the levels that do have their lines are still
    // examined.
    for (const Source* s : {&types, &values, &colors}) {
        if (s->lines->size() != count)
            problems.push_back({s->file, 0,
                                "has " + std::to_string(s->lines->size()) + " levels but " + config.file + " has " +
                                    std::to_string(count)});
    }

    for (size_t i = 0; i < count; ++i) {
        const auto& cl = (*config.lines)[i];
        const std::vector<std::string> fields = DataCsvReader::Split(cl.text, ',');
        // Stays false when the configuration line cannot be parsed, which also skips the colour
        // check for that level.
        bool colorful = false;
        std::optional<std::vector<int>> configInts;
        if (fields.size() < kConfigFields) {
            problems.push_back({config.file, cl.line,
                                "configuration line has " + std::to_string(fields.size()) + " fields, needs " +
                                    std::to_string(kConfigFields) +
                                    " (number, ball count, target score, colourful flag, maximum value)"});
        } else {
            std::string error;
            auto ints = DataCsvReader::ListStrChangeToInt(fields, &error);
            if (!ints)
                problems.push_back({config.file, cl.line, "configuration line: " + error});
            else
                colorful = (*ints)[3] == 1;
            // Moved only after the flag has been read from `ints`. It is empty if parsing failed,
            // and the row check below then does not run.
            configInts = std::move(ints);
        }

        // The shorter file has already been reported by its line count; this avoids reading past
        // its end.
        if (i >= types.lines->size() || i >= values.lines->size()) continue;
        const auto& tl = (*types.lines)[i];
        const auto& vl = (*values.lines)[i];
        auto typeGrid = CheckGrid(types, tl, "type", problems);
        auto valueGrid = CheckGrid(values, vl, "value", problems);
        if (typeGrid && valueGrid && typeGrid->size() != valueGrid->size()) {
            problems.push_back({types.file, tl.line,
                                "type grid has " + std::to_string(typeGrid->size()) + " rows but the value grid (" +
                                    values.file + ":" + std::to_string(vl.line) + ") has " +
                                    std::to_string(valueGrid->size())});
        }
        // The values the game checks before it plays a row: ball count, target, flag, type codes...
        if (configInts && typeGrid && valueGrid && typeGrid->size() == valueGrid->size()) {
            // The fields stand in another order in the text than in DataLevel. The first line
            // "1,20,500,1,60" becomes level id 0, colourful 1, maximum value 60, 20 balls and
            // target 500; the written number f[0] is not used.
            const std::vector<int>& f = *configInts;
            const DataLevel level(static_cast<int>(i), f[3], f[4], f[1], f[2], tl.text, vl.text,
                                  i < colors.lines->size() ? (*colors.lines)[i].text : std::string());
            // The start of each text decides which file and line it is reported against, so the
            // wording in LevelRowProblems and the prefixes tested here must change together. Texts
            // with none of these prefixes go to the configuration line.
            for (const std::string& p : LevelRowProblems(level)) {
                if (p.rfind("colour grid", 0) == 0) continue;  // reported below with the colour file's line
                if (p.rfind("type grid", 0) == 0)
                    problems.push_back({types.file, tl.line, p});
                else if (p.rfind("value grid", 0) == 0)
                    problems.push_back({values.file, vl.line, p});
                else
                    problems.push_back({config.file, cl.line, "configuration line: " + p});
            }
        }
        // Colours are read only for colourful levels; elsewhere the colour grid may hold anything.
        if (colorful && typeGrid && i < colors.lines->size()) {
            const auto& kl = (*colors.lines)[i];
            // The type grid sets the expected number of rows; the cells of a row are compared only
            // once the row counts agree.
            auto colorGrid = DataCsvReader::SplitStrAndChangeToListString(kl.text);
            if (colorGrid.size() != typeGrid->size()) {
                problems.push_back({colors.file, kl.line,
                                    "colour grid of a colourful level has " + std::to_string(colorGrid.size()) +
                                        " rows but the type grid (" + types.file + ":" + std::to_string(tl.line) +
                                        ") has " + std::to_string(typeGrid->size())});
            } else {
                for (size_t r = 0; r < colorGrid.size(); ++r) {
                    if (colorGrid[r].size() != kColumns) {
                        problems.push_back({colors.file, kl.line,
                                            "colour grid: row " + std::to_string(r) + " has " +
                                                std::to_string(colorGrid[r].size()) + " cells, expected " +
                                                std::to_string(kColumns)});
                        // One report is enough for a colour line, even if more of its rows have
                        // the wrong width.
                        break;
                    }
                }
            }
        }
    }
    return problems;
}

// Returns 0 on success and 1 on failure, with the reasons written to `out`.
int BuildLevelDatabase(const fs::path& outPath, std::ostream& out, const LevelSourceNames& names) {
    std::error_code ec;
    const std::vector<LevelSourceProblem> problems = CheckLevelSources(names);
    if (!problems.empty()) {
        for (const LevelSourceProblem& p : problems) out << p.ToString() << "\n";
        out << "leveldb: " << problems.size() << " problem(s) in the level text resources; no database written\n";
        // An older database must not outlive a failed check, or it could pass for the result of
        // the current texts.
        fs::remove(outPath, ec);
        return 1;
    }

    engine::Engine* eng = engine::Engine::Current();
    DataLevelManager* manager = DataLevelManager::Instance();
    if (!eng || !manager) {
        out << "leveldb: no engine to run the level database on\n";
        return 1;
    }
    if (outPath.has_parent_path()) fs::create_directories(outPath.parent_path(), ec);
    // Built beside the target and renamed at the end. A leftover from a run that was cut short is
    // deleted, so the build starts from an empty file.
    fs::path part = outPath;
    part += ".part";
    fs::remove(part, ec);

    engine::Node* holder = eng->SceneRoot()->CreateChild("LevelDatabaseBuild");
    LevelDatabaseConnection* conn = holder->AddComponent<LevelDatabaseConnection>();
    // Kept to be put back at the end; otherwise the manager could go on using a connection whose
    // node is destroyed below.
    const engine::Ref<LevelDatabaseConnection> previous = manager->dbManager;
    bool ok = conn->OpenFile(part.string());
    size_t rows = 0;
    if (ok) {
        manager->Init(conn);
        engine::Sql& db = conn->Db();
        // A single transaction stores the levels all or not at all, and spares SQLite a disk sync
        // for every row.
        ok = db.Execute("BEGIN") >= 0;
        ok = ok && manager->BuildLevelTable(names.config, names.type, names.value, names.color);
        // The statement stands first so that it runs even when `ok` is already false; the second
        // operand then keeps the earlier failure.
        ok = db.Execute(ok ? "COMMIT" : "ROLLBACK") >= 0 && ok;
        rows = manager->GetAllLevelData().size();
        // Computed from the rows as stored, after they are committed. OpenPlayerLevelDatabase
        // compares this number to see whether a player's copy holds the same levels.
        ok = ok && level_database::WriteVersion(db, level_database::CatalogueVersion(db));
        // Closed before the rename, so that SQLite is finished with the file when it changes its
        // name.
        conn->Close();
    }
    // Runs after success and failure alike, ahead of the node's destruction.
    manager->dbManager = previous;
    engine::Node::Destroy(holder);

    if (ok) fs::rename(part, outPath, ec);
    // Either the build or the rename failed. The message uses `ec` before the removals overwrite
    // it, and both files go, so a failed write leaves no database behind.
    if (!ok || ec) {
        out << "leveldb: cannot write " << outPath.string() << (ec ? ": " + ec.message() : std::string()) << "\n";
        fs::remove(part, ec);
        fs::remove(outPath, ec);
        return 1;
    }
    out << "leveldb: wrote " << rows << " levels to " << outPath.string() << "\n";
    return 0;
}
