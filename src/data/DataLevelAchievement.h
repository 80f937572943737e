#pragma once
// A row of table DataLevelAchievement: a level's score and stars as recorded when it was skipped.
#include "engine/Sql.h"

class DataLevelAchievement {
public:
    int level_id = 0;
    int level_score = 0;
    int level_rank = 0;  // stars

    DataLevelAchievement() = default;
    DataLevelAchievement(int id, int score, int rank) : level_id(id), level_score(score), level_rank(rank) {}

    static void DescribeTable(engine::SqlTable<DataLevelAchievement>& t) {
        t.Name("DataLevelAchievement");
        t.Column("level_id", &DataLevelAchievement::level_id, engine::SqlColumn::PrimaryKey);
        t.Column("level_score", &DataLevelAchievement::level_score);
        t.Column("level_rank", &DataLevelAchievement::level_rank);
    }

    bool operator==(const DataLevelAchievement&) const = default;
};
