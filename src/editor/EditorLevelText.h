#pragma once
// The text the level editor writes: one level as a type line, a value line and a configuration line,
// in the level grid form (rows split by ",", nine cells by ";", row 0 first), and the checks on what the
// author types.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataLevel.h"

namespace editor_text {

constexpr int kColumns = 9;
// Every level the editor writes starts with three empty rows below the author's rows.
constexpr const char* kEmptyRows = "0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,";
constexpr int kEmptyRowCount = 3;

// The editor's three files, appended one level per line.
constexpr const char* kTypeFile = "LevelBrickType111.csv";
constexpr const char* kValueFile = "LevelBrickValue111.csv";
constexpr const char* kConfigFile = "LevelConfig111.csv";

// Codes the editor counts as bricks (20 points each towards the highest score).
bool IsBrickCode(int code);
// Code 11 is written as 15.
inline int WrittenCode(int code) { return code == 11 ? 15 : code; }

struct Cell {
    int type = 0;
    int value = 0;
};

struct GridLines {
    std::string type;
    std::string value;
};

// The type and value lines of cells in creation order (nine to a row); codes are written as they are.
GridLines WriteGridLines(const std::vector<Cell>& cells);
// "<id>,<balls>,<highest score>".
std::string ConfigLine(int levelId, int ballCount, int highestScore);
// A colour grid of `rows` rows of white cells (the level is not colourful; the grid only keeps the shape).
std::string PlainColourLine(int rows);
// Rows of a grid text (empty rows skipped, as the readers do).
int RowCount(std::string_view gridText);

// The catalogue row a grid plays as: level number `levelNumber` (1-based, kept within the catalogue),
// not colourful, the largest value as its maximum, the ball count, the highest score as its target.
DataLevel PlayRecord(int levelNumber, int ballCount, int highestScore, const GridLines& lines,
                     const std::vector<Cell>& cells);

// A whole number from 0 to `max` (spaces around it allowed); none for anything else.
std::optional<int> ParseWholeNumber(std::string_view text, int max);

}  // namespace editor_text
