#pragma once
// Whether a level row can be played: the content tool checks every row with this before it writes the
// packaged database, and the game checks each row it opens, so a bad row is refused, never played.
#include <string>
#include <vector>

#include "data/DataLevel.h"

// Most rows a level may have. The packaged levels have up to 40 and the editor makes up to 203; a board
// of more is no level anyone plays, only a file gone wrong.
inline constexpr size_t kMaxLevelRows = 1000;

// Type codes a level's type grid may hold (bricks -4 to 1, items, special bricks, the two endless-only
// bricks that a level board leaves empty).
bool IsKnownLevelTypeCode(int code);

// Every reason the row cannot be played (ball count below 1, target not above 0, a colourful flag other
// than 0 or 1, a negative maximum value, grids that do not parse, have no row or more than kMaxLevelRows,
// rows of other than nine cells, unknown type codes, negative values, a colour grid of another shape on a
// colourful level). Empty when the row is sound. Values are named, never the texts themselves; a cell is
// named by its row (0 the lowest) and column. The database build and the level editor both check with it.
std::vector<std::string> LevelRowProblems(const DataLevel& level);
