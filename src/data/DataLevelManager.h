#pragma once
// The level database: owns the connection for the run, makes sure both tables exist, reads the whole
// catalogue in level order and writes achievement rows. SQL errors are logged with their statement by
// the SQL facility and the game goes on with what it got (an empty list, a write not made).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/DataLevel.h"
#include "data/DataLevelAchievement.h"
#include "data/LevelDatabase.h"
#include "engine/Object.h"
#include "shell/Singleton.h"

class DataLevelManager : public Singleton<DataLevelManager> {
public:
    // Stores `db` and creates the tables if absent. Without a connection (or with one not yet open) the
    // manager opens the player's copy of the level database itself.
    void Init(LevelDatabaseConnection* db = nullptr);
    void CheckTables();

    std::vector<DataLevel> GetAllLevelData();
    // The row at `position` (0 first) of the catalogue in level order, the same as
    // GetAllLevelData()[position], read alone; none when the position is outside the catalogue.
    std::optional<DataLevel> GetLevelDataAt(int position);
    std::vector<DataLevelAchievement> GetAllLevelAchievementData();
    // Each returns the rows changed (-1 on an SQL error), which is also logged.
    int InsertLevelData(int id, int colorful, int maxvalue, int ballCount, int targetScore,
                        const std::string& brickType, const std::string& brickValue, const std::string& colorhex);
    int InsertLevelAchievementData(int id, int score, int rank);
    int UpdateLevelAchievementData(int id, int score, int rank);

    // Building the level table from the four level text resources (configuration, type, value and colour
    // lines; authoring step). Level i is line i. False if a resource cannot be read or a line does not
    // parse (logged; lines before it are written). The build step checks the texts beforehand.
    bool BuildLevelTable(const std::string& configName, const std::string& typeName, const std::string& valueName,
                         const std::string& colorName);

    void OnDestroy() override;

    engine::Ref<LevelDatabaseConnection> dbManager;

private:
    engine::Sql* Db();
    // The catalogue's shape when last looked at: its rows, and whether its ids run from 0 without a gap
    // (then the row at position p is level p, found by its key). Looked at again once the database has
    // changed, through this connection (total_changes) or another (data_version).
    struct Shape {
        const engine::Sql* db = nullptr;
        std::string path;
        int64_t changes = -1, version = -1;
        int64_t rows = 0;
        bool dense = false;
    };
    Shape mShape;
};
