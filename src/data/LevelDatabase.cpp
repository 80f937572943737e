/*
 * Finds the packaged level catalogue, brings the player's copy in line with it and opens the
 * result for the game. OpenPlayerLevelDatabase drives this: it makes a missing copy, runs
 * CheckCatalogue on an existing one, and then either replaces the whole file, rebuilds just its
 * level table, or compares version numbers. Achievement rows live in the same file as the levels,
 * which is why a repair works around them. When the copy cannot be made or mended, the packaged
 * file is opened read-only instead.
 */
#include "data/LevelDatabase.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>

#include "data/DataLevel.h"
#include "data/DataLevelAchievement.h"
#include "data/LevelValidation.h"
#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace level_database {
namespace {

// SDL hands over ownership of the string, so it is freed once the path is built. Without an SDL
// path the Linux link to the running program is read; an empty path means neither worked.
fs::path ExecutableDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path dir = base;
        SDL_free(base);
        return dir;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

// Lists places without testing them, so that an error message can name them too. An unknown
// executable folder is left out, since joining to an empty path would give one relative to the
// working directory.
std::vector<fs::path> PackagedCandidates() {
    std::vector<fs::path> out;
    out.push_back(engine::Res().Root() / kPackagedRelativePath);
    fs::path exeDir = ExecutableDir();
    if (!exeDir.empty()) out.push_back(exeDir / kPackagedRelativePath);
    return out;
}

std::optional<fs::path> FindPackaged() {
    for (const fs::path& p : PackagedCandidates()) {
        // With an error code, a folder that cannot be read counts as "not here" and the search
        // goes on instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::int32_t ReadVersion(engine::Sql& db) {
    std::vector<engine::SqlRow> rows = db.QueryRows("PRAGMA user_version");
    if (rows.empty() || rows[0].empty()) return 0;
    return static_cast<std::int32_t>(rows[0].begin()->second.AsInt64());
}

bool WriteVersion(engine::Sql& db, std::int32_t version) {
    // PRAGMA takes no parameters; the value is a number we made.
    return db.Execute("PRAGMA user_version = " + std::to_string(version)) >= 0;
}

// The rows are read in id order, so equal catalogues give equal versions however their rows are
// stored. A change to the fields mixed here, or to their order, changes the version of an
// unchanged catalogue.
std::int32_t CatalogueVersion(engine::Sql& db) {
    std::uint32_t hash = 2166136261u;  // FNV-1a over every level row
    // The closing 0xff marks the end of a field: without it "1" then "23" would hash like "12"
    // then "3". That byte does not occur in UTF-8 text. Reading the characters as unsigned keeps
    // bytes above 127 from being sign-extended.
    auto mix = [&hash](const std::string& s) {
        for (unsigned char c : s) hash = (hash ^ c) * 16777619u;
        hash = (hash ^ 0xffu) * 16777619u;
    };
    for (const DataLevel& l : db.Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC")) {
        for (int v : {l.level_id, l.level_colorful, l.level_maxvalue, l.ball_count, l.target_score})
            mix(std::to_string(v));
        mix(l.brick_type);
        mix(l.brick_value);
        mix(l.brick_colorhex);
    }
    // Dropping the top bit keeps the number positive in the signed header field. Zero is reserved
    // for "unset", so a hash of 0x80000000, which masks to 0, becomes 1.
    std::int32_t version = static_cast<std::int32_t>(hash & 0x7fffffffu);
    return version == 0 ? 1 : version;
}

namespace {

// RefreshLevels copies these same columns by name; a column added to one list belongs in the other
// too.
const char* const kLevelColumns[] = {"level_id",     "level_colorful", "level_maxvalue", "ball_count",
                                     "target_score", "brick_type",     "brick_value",    "brick_colorhex"};

}  // namespace

// Returns the first problem found, testing the file before its table and the table before its
// rows, as each test relies on the one before. The texts start with a verb because callers put
// "the player's copy ..." or "the packaged level database ..." in front.
CatalogueProblem CheckCatalogue(engine::Sql& db, std::size_t expectedRows) {
    std::vector<engine::SqlRow> check = db.QueryRows("PRAGMA integrity_check");
    // SQLite answers a sound file with the single text "ok"; no row, or a value that is not text,
    // counts as unreadable.
    std::string verdict = check.empty() || check[0].empty() || !check[0].begin()->second.IsText()
                              ? std::string("unreadable")
                              : check[0].begin()->second.AsText();
    if (verdict != "ok") {
        // The report can span many lines; it is flattened and cut at 120 characters to fit one log
        // line.
        for (char& c : verdict)
            if (c == '\n' || c == '\r') c = ' ';
        if (verdict.size() > 120) verdict = verdict.substr(0, 120) + "...";
        return {"fails its integrity check (" + verdict + ")", true};
    }
    // For a missing table SQLite returns no rows here rather than an error, hence the test for an
    // empty list.
    std::vector<std::string> columns;
    for (const engine::SqlRow& r : db.QueryRows("PRAGMA table_info(DataLevel)"))
        if (auto it = r.find("name"); it != r.end() && it->second.IsText()) columns.push_back(it->second.AsText());
    if (columns.empty()) return {"has no level table"};
    for (const char* c : kLevelColumns)
        if (std::find(columns.begin(), columns.end(), c) == columns.end())
            return {std::string("has no column ") + c + " in its level table"};
    std::vector<engine::SqlRow> span =
        db.QueryRows("SELECT count(*) AS n, min(level_id) AS lo, max(level_id) AS hi FROM DataLevel");
    if (span.empty()) return {"cannot count its levels"};
    const std::int64_t n = span[0]["n"].AsInt64();
    // Must come before the id test, because min and max of an empty table are NULL.
    if (n == 0) return {"holds no level"};
    if (expectedRows != 0 && static_cast<std::size_t>(n) != expectedRows)
        return {"holds " + std::to_string(n) + " levels, the packaged catalogue " + std::to_string(expectedRows)};
    // With ids that do not repeat, these two ends and the count rule out gaps: ids 0, 1, 3 give a
    // count of 3 but a highest id of 3 instead of 2.
    if (span[0]["lo"].AsInt64() != 0 || span[0]["hi"].AsInt64() != n - 1)
        return {"has gaps in its level ids (" + std::to_string(span[0]["lo"].AsInt64()) + " to " +
                std::to_string(span[0]["hi"].AsInt64()) + " for " + std::to_string(n) + " levels)"};
    for (const DataLevel& l : db.Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC")) {
        std::vector<std::string> problems = LevelRowProblems(l);
        // Ids count from 0 but the message counts from 1, so id 0 is reported as level 1.
        if (!problems.empty()) return {"has a level that cannot be played (level " + std::to_string(l.level_id + 1) + ": " + problems[0] + ")"};
    }
    return {};
}

std::string CheckPackagedDatabase() {
    const std::optional<fs::path> packaged = FindPackaged();
    if (!packaged) {
        std::string where;
        for (const fs::path& p : PackagedCandidates()) where += (where.empty() ? "" : ", ") + p.string();
        return "no packaged level database (looked for " + where + ")";
    }
    std::error_code ec;
    // SQLite opens a file of zero bytes as a valid empty database, so this case is caught here to
    // get its own message.
    if (fs::file_size(*packaged, ec) == 0 || ec) return "the packaged level database " + packaged->string() + " is empty";
    engine::Sql db;
    if (!db.Open(packaged->string(), engine::SqlOpenMode::ReadOnly))
        return "the packaged level database " + packaged->string() + " cannot be read (" + db.LastError() + ")";
    // No expected row count is passed: this is the reference catalogue, and any number of levels
    // from one will do.
    const CatalogueProblem problem = CheckCatalogue(db);
    return problem.empty() ? std::string() : "the packaged level database " + packaged->string() + " " + problem.what;
}

}  // namespace level_database

namespace {

// Copies to a ".part" file beside the target and renames it, so a copy broken off halfway never
// stands under the final name. Being in the same folder keeps the rename within one file system.
bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::path tmp = to;
    tmp += ".part";
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        // The message is built before the clean-up, because the remove call overwrites `ec`.
        engine::LogError("Level database: cannot copy " + from.string() + " to " + to.string() + ": " +
                         ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Replaces the copy's level table with the packaged one; the achievement rows stay.
bool RefreshLevels(engine::Sql& db, const fs::path& packaged, std::int32_t version) {
    if (db.Execute("ATTACH DATABASE ? AS packaged", {packaged.string()}) < 0) return false;
    const std::string columns =
        "level_id, level_colorful, level_maxvalue, ball_count, target_score, brick_type, brick_value, "
        "brick_colorhex";
    // Each step runs only if those before it succeeded. SQLite's transactions cover table changes
    // and the header version as well, so a rollback brings back the old levels with their old
    // version.
    bool ok = db.Execute("BEGIN") >= 0;
    // Made afresh: a table of the wrong columns cannot take the rows.
    ok = ok && db.Execute("DROP TABLE IF EXISTS main.DataLevel") >= 0;
    ok = ok && db.CreateTable<DataLevel>();
    // Naming the columns makes their order in the two files irrelevant. The bare table name means
    // the copy's table, as SQLite searches main before attached databases.
    ok = ok && db.Execute("INSERT INTO DataLevel (" + columns + ") SELECT " + columns +
                          " FROM packaged.DataLevel ORDER BY level_id") >= 0;
    // Written inside the transaction so that the version and the rows it describes change
    // together.
    ok = ok && level_database::WriteVersion(db, version);
    db.Execute(ok ? "COMMIT" : "ROLLBACK");
    // Has to follow the end of the transaction; SQLite refuses to detach in the middle of one.
    db.Execute("DETACH DATABASE packaged");
    return ok;
}

}  // namespace

namespace {

// Moves a damaged copy out of the way under a name the next damage does not take.
fs::path MoveAside(const std::string& playerPath) {
    std::error_code ec;
    fs::path aside = playerPath + ".corrupt";
    // Tries ".corrupt", then ".corrupt.2" up to ".corrupt.99"; when all are taken, the last name
    // is used again.
    for (int n = 2; fs::exists(aside, ec) && n < 100; ++n) aside = playerPath + ".corrupt." + std::to_string(n);
    fs::rename(playerPath, aside, ec);
    // SQLite finds these side files by the database's name and could replay a leftover one into
    // the fresh copy put in its place.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(playerPath + suffix, ec);
    return ec ? fs::path() : aside;
}

// The achievement rows of a damaged copy, as far as they can still be read, into the fresh one.
void CarryAchievements(engine::Sql& db, const fs::path& aside) {
    if (aside.empty()) return;
    // The packaged file need not have this table, and the insert needs a target. Failures from
    // here on cost the old results but not the new copy, so nothing is reported to the caller.
    db.CreateTable<DataLevelAchievement>();
    if (db.Execute("ATTACH DATABASE ? AS old", {aside.string()}) < 0) return;
    const int moved = db.Execute(
        "INSERT OR REPLACE INTO main.DataLevelAchievement (level_id, level_score, level_rank) "
        "SELECT level_id, level_score, level_rank FROM old.DataLevelAchievement");
    db.Execute("DETACH DATABASE old");
    if (moved >= 0) engine::LogInfo("Level database: " + std::to_string(moved) + " achievement rows kept from " + aside.string());
}

}  // namespace

bool OpenPlayerLevelDatabase(engine::Sql& db, const std::string& playerPath) {
    std::error_code ec;
    const std::optional<fs::path> packaged = level_database::FindPackaged();
    if (!packaged) {
        engine::LogError("Level database: no packaged level database found; the catalogue is empty");
        return db.Open(playerPath, engine::SqlOpenMode::ReadWriteCreate);
    }
    // Zero stands for "unknown": it turns off the row-count comparison in CheckCatalogue and the
    // version comparison at the end.
    std::int32_t packagedVersion = 0;
    std::size_t packagedRows = 0;
    {
        engine::Sql source;
        if (source.Open(packaged->string(), engine::SqlOpenMode::ReadOnly)) {
            packagedVersion = level_database::ReadVersion(source);
            std::vector<engine::SqlRow> n = source.QueryRows("SELECT count(*) AS n FROM DataLevel");
            if (!n.empty()) packagedRows = static_cast<std::size_t>(n[0]["n"].AsInt64());
        }
    }
    // No copy can be made or kept: play on the packaged catalogue itself.
    auto readPackaged = [&](const std::string& why) {
        engine::LogError("Level database: " + why + "; reading the packaged catalogue " + packaged->string() +
                         " read-only (level results of this session are not kept)");
        return db.Open(packaged->string(), engine::SqlOpenMode::ReadOnly);
    };
    // Expects `db` not to be open on the player's file. The damaged file moves aside first so that
    // the copy does not overwrite it, and the achievements come last because they are written
    // through the newly opened database.
    auto freshCopy = [&]() -> bool {
        const fs::path aside = MoveAside(playerPath);
        if (!CopyFileAtomically(*packaged, playerPath) || !db.Open(playerPath, engine::SqlOpenMode::ReadWrite))
            return false;
        CarryAchievements(db, aside);
        return true;
    };

    if (!fs::exists(playerPath, ec) && !CopyFileAtomically(*packaged, playerPath))
        return readPackaged("cannot make the player's copy " + playerPath);
    if (!db.Open(playerPath, engine::SqlOpenMode::ReadWrite)) {
        engine::LogError("Level database: the player's copy " + playerPath + " is damaged; copying the packaged one again");
        if (!freshCopy()) return readPackaged("cannot replace the damaged copy " + playerPath);
        return true;
    }
    // Comes before the version test, since a copy can carry the right version and still have lost
    // rows.
    const level_database::CatalogueProblem problem = level_database::CheckCatalogue(db, packagedRows);
    if (!problem.empty()) {
        engine::LogError("Level database: the player's copy " + playerPath + " " + problem.what +
                         "; refreshing it from the packaged catalogue, achievement rows kept");
        bool ok;
        // A damaged file is replaced whole, after closing it so that it can be moved. When just
        // the levels are wrong, the file stays and its level table is rebuilt in place.
        if (problem.damaged) {
            db.Close();
            ok = freshCopy();
        } else {
            ok = RefreshLevels(db, *packaged, packagedVersion);
        }
        // The repaired copy is checked again, so a repair that did not help ends on the packaged
        // catalogue.
        if (!ok || !level_database::CheckCatalogue(db, packagedRows).empty()) {
            db.Close();
            return readPackaged("cannot refresh the player's copy " + playerPath);
        }
        return true;
    }
    // The copy is playable but holds other levels, for example after a ball count changed in a new
    // build. A failed refresh is logged and no more: the old levels have passed the check, so the
    // game goes on with them.
    if (packagedVersion != 0 && packagedVersion != level_database::ReadVersion(db)) {
        if (RefreshLevels(db, *packaged, packagedVersion))
            engine::LogInfo("Level database: levels refreshed from " + packaged->string());
        else
            engine::LogError("Level database: cannot refresh the levels of " + playerPath + " from " + packaged->string());
    }
    return true;
}

bool OpenPlayerLevelDatabase(engine::Sql& db) {
    return OpenPlayerLevelDatabase(db, engine::DataFile(level_database::kPlayerFileName));
}

bool LevelDatabaseConnection::Open() { return OpenPlayerLevelDatabase(mSql, engine::DataFile(fileName)); }

// Opens the file as it is, without the copying, checking and refreshing that Open does.
bool LevelDatabaseConnection::OpenFile(const std::string& path, engine::SqlOpenMode mode) {
    return mSql.Open(path, mode);
}

PELLORIA_COMPONENT(LevelDatabaseConnection);
