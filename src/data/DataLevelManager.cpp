/*
 * Reads and writes the level catalogue and the achievement rows through one database connection.
 * Init picks and opens that connection and creates the tables, and every later query fetches it
 * through Db(), which yields null when it is not open. Reads then return nothing and inserts
 * return -1. BuildLevelTable fills the catalogue from four level text resources, and
 * GetLevelDataAt keeps a cached table shape to make lookups by position cheap. OnDestroy closes
 * the connection.
 */
#include "data/DataLevelManager.h"

#include "data/DataCsvReader.h"
#include "engine/Log.h"

// The connection is the one passed in, else one already on this node, else a new component. One
// that is already open is used as it is, so a caller can prepare it first.
void DataLevelManager::Init(LevelDatabaseConnection* db) {
    if (!db) db = node()->GetComponent<LevelDatabaseConnection>();
    if (!db) db = node()->AddComponent<LevelDatabaseConnection>();
    if (!db->IsOpen()) db->Open();
    dbManager = db;
    CheckTables();
}

// The open state is tested on every call because the connection can be closed after Init. Callers
// must handle null; the error is already logged here.
engine::Sql* DataLevelManager::Db() {
    if (LevelDatabaseConnection* c = dbManager.get(); c && c->IsOpen()) return &c->Db();
    engine::LogError("DataLevelManager: no open level database");
    return nullptr;
}

void DataLevelManager::CheckTables() {
    if (engine::Sql* db = Db()) {
        db->CreateTable<DataLevel>();
        db->CreateTable<DataLevelAchievement>();
    }
}

// An empty list means either an empty table or no open database; only the log tells them apart.
std::vector<DataLevel> DataLevelManager::GetAllLevelData() {
    engine::Sql* db = Db();
    return db ? db->Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC") : std::vector<DataLevel>{};
}

// The position is a rank in level_id order, not an id: with ids 0, 1 and 5, position 2 is level 5.
// Both paths below must keep that meaning.
std::optional<DataLevel> DataLevelManager::GetLevelDataAt(int position) {
    // SQLite takes a negative offset as none, so those positions are refused here.
    if (position < 0) return std::nullopt;
    engine::Sql* db = Db();
    if (!db) return std::nullopt;
    // Counting the rows walks the whole table, so the shape is kept until the database changes.
    std::vector<engine::SqlRow> stamp = db->QueryRows(
        "SELECT total_changes() AS changes, (SELECT data_version FROM pragma_data_version) AS version");
    // total_changes() moves with rows changed through this connection, and data_version moves when
    // another connection commits. Both are needed to notice every change to the rows.
    const int64_t changes = stamp.empty() ? -1 : stamp[0]["changes"].AsInt64();
    const int64_t version = stamp.empty() ? -1 : stamp[0]["version"].AsInt64();
    // The path is compared along with the pointer, since a different database may come to sit at
    // the same address.
    if (stamp.empty() || mShape.db != db || mShape.path != db->Path() || mShape.changes != changes ||
        mShape.version != version) {
        // Clearing first means a failed count leaves no old shape behind; the lookup then takes
        // the OFFSET query.
        mShape = {};
        std::vector<engine::SqlRow> shape =
            db->QueryRows("SELECT COUNT(*) AS n, MIN(level_id) AS lo, MAX(level_id) AS hi FROM DataLevel");
        if (!shape.empty() && !stamp.empty()) {
            const int64_t n = shape[0]["n"].AsInt64();
            // Ids are unique as the primary key, so n rows running from 0 to n - 1 have no gaps
            // and position equals level_id. Ids 0, 1, 2 are dense; 0, 1, 3 are not, as the highest
            // is 3 and n - 1 is 2.
            const bool dense = n == 0 || (shape[0]["lo"].AsInt64() == 0 && shape[0]["hi"].AsInt64() == n - 1);
            mShape = {db, db->Path(), changes, version, n, dense};
        }
    }
    if (mShape.db == db && mShape.dense) {
        if (position >= mShape.rows) return std::nullopt;
        std::vector<DataLevel> rows =
            db->Query<DataLevel>("SELECT * FROM DataLevel WHERE level_id = ?", {position});
        // If the keyed lookup finds no row, control falls through to the query that works for any
        // set of ids.
        if (!rows.empty()) return std::move(rows.front());
    }
    // OFFSET steps over all the earlier rows, so its cost grows with the position; the keyed
    // lookup above avoids that.
    std::vector<DataLevel> rows =
        db->Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC LIMIT 1 OFFSET ?", {position});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<DataLevelAchievement> DataLevelManager::GetAllLevelAchievementData() {
    engine::Sql* db = Db();
    return db ? db->Query<DataLevelAchievement>("SELECT * FROM DataLevelAchievement ORDER BY level_id ASC")
              : std::vector<DataLevelAchievement>{};
}

// A row with the same level_id is replaced whole, so loading a level again does not duplicate it.
// The result is the code from Execute, or -1 without a database.
int DataLevelManager::InsertLevelData(int id, int colorful, int maxvalue, int ballCount, int targetScore,
                                      const std::string& brickType, const std::string& brickValue,
                                      const std::string& colorhex) {
    const DataLevel level(id, colorful, maxvalue, ballCount, targetScore, brickType, brickValue, colorhex);
    engine::Sql* db = Db();
    const int code =
        db ? db->Execute("INSERT OR REPLACE INTO DataLevel (level_id, level_colorful, level_maxvalue, ball_count, "
                         "target_score, brick_type, brick_value, brick_colorhex) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {level.level_id, level.level_colorful, level.level_maxvalue, level.ball_count,
                          level.target_score, level.brick_type, level.brick_value, level.brick_colorhex})
           : -1;
    engine::LogInfo("InsertLevelData LevelId: " + std::to_string(id) + ", code: " + std::to_string(code));
    return code;
}

int DataLevelManager::InsertLevelAchievementData(int id, int score, int rank) {
    engine::Sql* db = Db();
    const int code = db ? db->Execute("INSERT OR REPLACE INTO DataLevelAchievement (level_id, level_score, "
                                      "level_rank) VALUES (?, ?, ?)",
                                      {id, score, rank})
                        : -1;
    engine::LogInfo("InsertLevelAchievementData LevelId: " + std::to_string(id) + ", code: " + std::to_string(code));
    return code;
}

// Because the insert replaces by level_id, an update is the same statement, and it also creates
// the row if the level has none yet.
int DataLevelManager::UpdateLevelAchievementData(int id, int score, int rank) {
    return InsertLevelAchievementData(id, score, rank);
}

// Line i of all four resources describes level i. The method stops at the first line that does not
// parse and does not itself undo the rows inserted before it.
bool DataLevelManager::BuildLevelTable(const std::string& configName, const std::string& typeName,
                                       const std::string& valueName, const std::string& colorName) {
    DataCsvReader* csv = DataCsvReader::Instance();
    if (!csv) return false;
    auto config = csv->ReadResourceLevelConfigCsv(configName);
    auto types = csv->ReadResourceLevelCsv(typeName);
    auto values = csv->ReadResourceLevelCsv(valueName);
    auto colors = csv->ReadResourceLevelCsv(colorName);
    // All four reads run before this test, so the names that could be read are recorded even when
    // another is missing.
    if (!config || !types || !values || !colors) return false;

    engine::LogInfo("config.count = " + std::to_string(config->size()) +
                    " brickType.count = " + std::to_string(types->size()) +
                    " brickValue.count = " + std::to_string(values->size()));
    // The config resource sets the number of levels. Surplus lines in the others are ignored, but
    // a shorter one would be indexed past its end in the loop.
    if (types->size() < config->size() || values->size() < config->size() || colors->size() < config->size()) {
        engine::LogError("DataLevelManager: the level text resources do not have a line for every level");
        return false;
    }
    for (size_t i = 0; i < config->size(); ++i) {
        auto fields = DataCsvReader::ListStrChangeToInt((*config)[i]);
        auto typeGrid = DataCsvReader::SplitStrAndChangeToListInt((*types)[i]);
        auto valueGrid = DataCsvReader::SplitStrAndChangeToListInt((*values)[i]);
        auto colorGrid = DataCsvReader::SplitStrAndChangeToListString((*colors)[i]);
        // Five fields are the minimum because f[4] is read below. The colour grid is not tested,
        // as splitting into strings cannot fail.
        if (!fields || !typeGrid || !valueGrid || fields->size() < 5) {
            engine::LogError("DataLevelManager: level line " + std::to_string(i) + " does not parse");
            return false;
        }
        if (typeGrid->size() != valueGrid->size() && typeGrid->size() != colorGrid.size())
            engine::LogInfo("index = " + std::to_string(i));
        const std::vector<int>& f = *fields;
        // The id is the line index, and f[0] is not used. A config line "1,30,500,2,9" gives ball
        // count 30, target score 500, colorful 2 and maxvalue 9. The grids are stored as their
        // original text; parsing them above only checks them.
        InsertLevelData(static_cast<int>(i), f[3], f[4], f[1], f[2], (*types)[i], (*values)[i], (*colors)[i]);
    }
    return true;
}

// The connection is closed even if it was handed to Init from outside, so other users of it lose
// it too. Close comes before Release, and the base class handler runs last.
void DataLevelManager::OnDestroy() {
    engine::LogInfo("<color=green>DataLevelManager Was Destroyed. Close Database.</color>");
    if (LevelDatabaseConnection* c = dbManager.get()) {
        c->Close();
        c->Release();
    }
    Singleton<DataLevelManager>::OnDestroy();
}
