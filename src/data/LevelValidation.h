#pragma once
// Whether a level row can be played: the content tool checks every row with this before it writes the
// packaged database, and the game checks each row it opens, so a bad row is refused, never played.
#include <string>
#include <vector>

#include "data/DataLevel.h"

// Type codes a level's type grid may hold (bricks -4 to 1, items, special bricks, the two endless-only
// bricks that a level board leaves empty).
bool IsKnownLevelTypeCode(int code);

// Every reason the row cannot be played (ball count below 1, target not above 0, a colourful flag other
// than 0 or 1, a negative maximum value, grids that do not parse, have no row, rows of other than nine
// cells, unknown type codes, negative values, a colour grid of another shape on a colourful level). Empty
// when the row is sound. Values are named, never the texts themselves.
std::vector<std::string> LevelRowProblems(const DataLevel& level);
