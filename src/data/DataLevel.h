#pragma once
// One level of the catalogue: a row of table DataLevel.
#include <string>
#include <utility>

#include "engine/Sql.h"

class DataLevel {
public:
    int level_id = 0;  // pack = id / 100, index in pack = id % 100, shown number = id + 1
    int level_colorful = 0;
    int level_maxvalue = 0;
    int ball_count = 0;
    int target_score = 0;
    std::string brick_type;
    std::string brick_value;
    std::string brick_colorhex;

    DataLevel() = default;
    DataLevel(int id, int colorful, int maxvalue, int ballCount, int targetScore, std::string brickType,
              std::string brickValue, std::string colorhex)
        : level_id(id),
          level_colorful(colorful),
          level_maxvalue(maxvalue),
          ball_count(ballCount),
          target_score(targetScore),
          brick_type(std::move(brickType)),
          brick_value(std::move(brickValue)),
          brick_colorhex(std::move(colorhex)) {}

    static void DescribeTable(engine::SqlTable<DataLevel>& t) {
        t.Name("DataLevel");
        t.Column("level_id", &DataLevel::level_id, engine::SqlColumn::PrimaryKey);
        t.Column("level_colorful", &DataLevel::level_colorful);
        t.Column("level_maxvalue", &DataLevel::level_maxvalue);
        t.Column("ball_count", &DataLevel::ball_count);
        t.Column("target_score", &DataLevel::target_score);
        // The declared length does not limit what SQLite keeps; grid texts are usually longer.
        t.Column("brick_type", &DataLevel::brick_type, "varchar(140)");
        t.Column("brick_value", &DataLevel::brick_value, "varchar(140)");
        t.Column("brick_colorhex", &DataLevel::brick_colorhex, "varchar(140)");
    }

    bool operator==(const DataLevel&) const = default;
};
