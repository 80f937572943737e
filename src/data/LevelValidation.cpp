/*
 * Checks one level row and collects readable reasons why it cannot be played. The single numbers
 * are tested first, then the type grid, then the value and colour grids, which are measured
 * against the type grid's shape and so need it parsed. A failed check does not end the run, but
 * each grid reports only its first fault, so one row gives a short list. The database build, the
 * editor's save and the editor import share these rules.
 */
#include "data/LevelValidation.h"

#include "data/DataCsvReader.h"

namespace {

// The messages below spell this width out as "expected 9", so the two change together.
constexpr size_t kColumns = 9;

}  // namespace

// Both ends are included: -4 and 20 pass, -5 and 21 are refused.
bool IsKnownLevelTypeCode(int code) { return code >= -4 && code <= 20; }

// The opening words of the messages matter to callers: the editor import looks for "type grid" and
// "value grid" at the start to decide which file to name. The order matters too, as the editor
// shows its author only the first reason.
std::vector<std::string> LevelRowProblems(const DataLevel& level) {
    std::vector<std::string> problems;
    if (level.ball_count < 1) problems.push_back("ball count " + std::to_string(level.ball_count) + " is below 1");
    if (level.target_score <= 0)
        problems.push_back("target score " + std::to_string(level.target_score) + " is not above 0");
    if (level.level_colorful != 0 && level.level_colorful != 1)
        problems.push_back("colourful flag " + std::to_string(level.level_colorful) + " is not 0 or 1");
    if (level.level_maxvalue < 0)
        problems.push_back("maximum value " + std::to_string(level.level_maxvalue) + " is below 0");

    std::string error;
    // Stays in scope for the later checks: a grid that does not parse leaves this empty, and the
    // value and colour grids then have no shape to be compared with.
    auto types = DataCsvReader::SplitStrAndChangeToListInt(level.brick_type, &error);
    if (!types) {
        problems.push_back("type grid: " + error);
    } else if (types->empty()) {
        problems.push_back("type grid has no row");
    } else if (types->size() > kMaxLevelRows) {
        problems.push_back("type grid has " + std::to_string(types->size()) + " rows, more than the " +
                           std::to_string(kMaxLevelRows) + " a level may have");
    } else {
        for (size_t r = 0; r < types->size(); ++r) {
            const auto& row = (*types)[r];
            if (row.size() != kColumns) {
                problems.push_back("type grid: row " + std::to_string(r) + " has " + std::to_string(row.size()) +
                                   " cells, expected 9");
                // One bad row is enough; a file with shifted cells would otherwise repeat the same
                // reason for up to 1000 rows.
                break;
            }
            bool bad = false;
            for (size_t c = 0; c < row.size() && !bad; ++c) {
                if (!IsKnownLevelTypeCode(row[c])) {
                    problems.push_back("type grid: row " + std::to_string(r) + " cell " + std::to_string(c) +
                                       " holds the unknown type code " + std::to_string(row[c]));
                    bad = true;
                }
            }
            if (bad) break;
        }
    }
    auto values = DataCsvReader::SplitStrAndChangeToListInt(level.brick_value, &error);
    if (!values) {
        problems.push_back("value grid: " + error);
    } else if (types) {
        if (values->size() != types->size()) {
            problems.push_back("value grid has " + std::to_string(values->size()) + " rows, the type grid " +
                               std::to_string(types->size()));
        } else {
            for (size_t r = 0; r < values->size(); ++r) {
                const auto& row = (*values)[r];
                // Compared with the type row, not with nine: if both rows have eight cells, the
                // fault is reported once, by the type grid check.
                if (row.size() != (*types)[r].size()) {
                    problems.push_back("value grid: row " + std::to_string(r) + " has " +
                                       std::to_string(row.size()) + " cells, the type grid " +
                                       std::to_string((*types)[r].size()));
                    break;
                }
                bool bad = false;
                for (size_t c = 0; c < row.size() && !bad; ++c) {
                    if (row[c] < 0) {
                        problems.push_back("value grid: row " + std::to_string(r) + " cell " + std::to_string(c) +
                                           " holds the negative value " + std::to_string(row[c]));
                        bad = true;
                    }
                }
                if (bad) break;
            }
        }
    }
    // Colours are read only on colourful levels; elsewhere the colour grid may hold anything.
    if (level.level_colorful == 1 && types) {
        // The cells are split as plain text and only counted, so a malformed colour name is not
        // noticed here.
        auto colors = DataCsvReader::SplitStrAndChangeToListString(level.brick_colorhex);
        if (colors.size() != types->size()) {
            problems.push_back("colour grid of a colourful level has " + std::to_string(colors.size()) +
                               " rows, the type grid " + std::to_string(types->size()));
        } else {
            for (size_t r = 0; r < colors.size(); ++r) {
                if (colors[r].size() != kColumns) {
                    problems.push_back("colour grid: row " + std::to_string(r) + " has " +
                                       std::to_string(colors[r].size()) + " cells, expected 9");
                    break;
                }
            }
        }
    }
    return problems;
}
