/*
 * Builds and measures the grid texts that the editor writes, and checks the numbers typed into it.
 * WriteGridLines gives the type and value lines, and PlayRecord joins them with a matching colour
 * grid into a playable row without any file. No function keeps state between calls.
 */
#include "editor/EditorLevelText.h"

#include <algorithm>
#include <charconv>

namespace editor_text {

// Takes the code as painted: 15, the written form of 11, does not count as a brick.
bool IsBrickCode(int code) { return (code >= -4 && code <= -1) || code == 1 || code == 11; }

GridLines WriteGridLines(const std::vector<Cell>& cells) {
    // The prefix ends in a comma, so the first cell opens the fourth row.
    GridLines lines{kEmptyRows, kEmptyRows};
    for (size_t k = 0; k < cells.size(); ++k) {
        const size_t i = k + 1;
        lines.type += std::to_string(cells[k].type);
        lines.value += std::to_string(cells[k].value);
        if (i == cells.size()) break;  // no separator after the last cell
        // i counts from 1, so cells 9, 18 and so on end a row with a comma.
        const char* sep = i % kColumns == 0 ? "," : ";";
        lines.type += sep;
        lines.value += sep;
    }
    return lines;
}

std::string ConfigLine(int levelId, int ballCount, int highestScore) {
    return std::to_string(levelId) + "," + std::to_string(ballCount) + "," + std::to_string(highestScore);
}

std::string PlainColourLine(int rows) {
    std::string row;
    for (int c = 0; c < kColumns; ++c) row += c == 0 ? "FFFFFF" : ";FFFFFF";
    std::string out;
    for (int r = 0; r < rows; ++r) out += (r == 0 ? "" : ",") + row;
    return out;
}

int RowCount(std::string_view gridText) {
    int rows = 0;
    size_t start = 0;
    while (start <= gridText.size()) {
        size_t end = gridText.find(',', start);
        if (end == std::string_view::npos) end = gridText.size();
        // Empty pieces do not count: "0;0,,0;0," has two rows.
        if (end > start) ++rows;
        start = end + 1;
    }
    return rows;
}

DataLevel PlayRecord(int levelNumber, int ballCount, int highestScore, const GridLines& lines,
                     const std::vector<Cell>& cells) {
    int maxValue = 0;
    for (const Cell& c : cells) maxValue = std::max(maxValue, c.value);
    // The catalogue has levels 1 to 1000; a counter past it plays as the last level's slot.
    const int id = std::clamp(levelNumber, 1, 1000) - 1;
    // The id counts from 0: level 1 gives 0 and 1500 gives 999. The colour rows are counted from
    // the type line, so they include the three empty ones.
    return DataLevel(id, 0, maxValue, ballCount, highestScore, lines.type, lines.value,
                     PlainColourLine(RowCount(lines.type)));
}

std::optional<int> ParseWholeNumber(std::string_view text, int max) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Nine characters at most keep the number within int.
    if (text.empty() || text.size() > 9) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    int v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Stopping short of the end refuses input such as "12a".
    if (ec != std::errc() || ptr != text.data() + text.size() || v < 0 || v > max) return std::nullopt;
    return v;
}

}  // namespace editor_text
