#pragma once
// Where the level database lives, and the connection the level catalogue is read through.
//
// The build makes the packaged database "Data/levels.db" from the level text resources. The game looks
// for it under the resource root first (an installed game ships it there) and then beside the executable
// (the build tree, where the build step writes it). On first run it is copied into the data directory and
// the game opens that copy, which also takes the achievement rows. When the packaged catalogue changes
// (another build), the copy's level table is refreshed from it and its achievement rows are kept.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Registry.h"
#include "engine/Sql.h"

namespace level_database {

// Path of the packaged database relative to a root folder.
inline constexpr const char* kPackagedRelativePath = "Data/levels.db";
// File name of the player's copy in the data directory.
inline constexpr const char* kPlayerFileName = "levels.db";

// Places looked at for the packaged database, in order.
std::vector<std::filesystem::path> PackagedCandidates();
// The first candidate that exists, or none.
std::optional<std::filesystem::path> FindPackaged();

// The catalogue version kept in the file's header (SQLite's user_version); 0 when unset or unreadable.
std::int32_t ReadVersion(engine::Sql& db);
bool WriteVersion(engine::Sql& db, std::int32_t version);
// A version made from the level rows (never 0), written by the build step.
std::int32_t CatalogueVersion(engine::Sql& db);

// What is wrong with an open catalogue: empty when it passes SQLite's integrity check, its DataLevel table
// has every column, holds `expectedRows` rows (any number from one when 0) with ids 0, 1, 2... without
// gaps, and every row can be played. `damaged` is set when the file itself is damaged (not just its rows).
struct CatalogueProblem {
    std::string what;
    bool damaged = false;
    bool empty() const { return what.empty(); }
};
CatalogueProblem CheckCatalogue(engine::Sql& db, std::size_t expectedRows = 0);
// The packaged database checked as above; empty when it is sound. A damaged or missing packaged
// database is an installation error: the game does not start on it.
std::string CheckPackagedDatabase();

}  // namespace level_database

// Copies the packaged level database to `playerPath` if there is no copy yet, checks the copy
// (CheckCatalogue, against the packaged row count) and opens it on `db`. A copy whose levels fail the
// check, or of another catalogue version, has its level table refreshed from the packaged one; a damaged
// file is kept as "<playerPath>.corrupt" (".corrupt.2"... for later ones) and copied afresh. The
// achievement rows are kept either way. When no copy can be made or written (a read-only folder, a full
// disk) the packaged database itself is opened read-only. Problems are logged; without a packaged
// database the copy starts empty. False when nothing can be opened.
bool OpenPlayerLevelDatabase(engine::Sql& db, const std::string& playerPath);
// The same for the player's copy in the data directory.
bool OpenPlayerLevelDatabase(engine::Sql& db);

// The database connection handed to DataLevelManager.Init; a scene or template can configure the
// file name of the player's copy.
class LevelDatabaseConnection : public engine::Component {
public:
    std::string fileName = level_database::kPlayerFileName;

    static void Describe(engine::ComponentType<LevelDatabaseConnection>& t) {
        t.Field("fileName", &LevelDatabaseConnection::fileName);
    }

    // Opens the player's copy in the data directory (OpenPlayerLevelDatabase).
    bool Open();
    // Opens a given file instead (the build step writes the packaged database this way).
    bool OpenFile(const std::string& path, engine::SqlOpenMode mode = engine::SqlOpenMode::ReadWriteCreate);
    bool IsOpen() const { return mSql.IsOpen(); }
    engine::Sql& Db() { return mSql; }
    void Close() { mSql.Close(); }
    void Release() { mSql.Release(); }

    void OnDestroy() override { mSql.Close(); }

private:
    engine::Sql mSql;
};
