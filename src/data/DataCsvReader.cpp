/*
 * Reads level text into lines and turns single lines into integer or string grids. The resource
 * readers build on one another: the numbered lines come first, then plain strings, then the two
 * Csv variants that also record the file name in the saved list. The static parsers keep no state
 * and are built from Split and ParseInt, so they work without an instance. Failure is an empty
 * optional, which stays distinct from a present but empty result.
 */
#include "data/DataCsvReader.h"

#include <charconv>
#include <climits>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "shell/GameSaveData.h"

namespace {

// A fixed ASCII set, so the result does not depend on the locale and bytes above 127 never count
// as space.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::optional<std::string> LoadLevelText(const std::string& fileName) {
    engine::Result<std::string> text = engine::Res().LoadText("Level/" + fileName);
    if (!text) return std::nullopt;  // the resource store has logged the path
    return *text;
}

// Keeps a message short when a whole grid ends up in one cell: at most 24 bytes are shown,
// followed by "..." if anything was cut.
std::string Quote(std::string_view s) {
    constexpr size_t kMax = 24;
    std::string out;
    out += '\'';
    out.append(s.substr(0, kMax));
    out += s.size() > kMax ? "...'" : "'";
    return out;
}

// A message goes to the caller or to the log, never to both, so a caller that passes `error` has
// to report it itself.
void Report(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    else
        engine::LogError("DataCsvReader: " + message);
}

}  // namespace

// " +7 " gives 7 and "-7" gives -7, while "", "+", "7x" and "1 2" give no value.
std::optional<int> DataCsvReader::ParseInt(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // std::from_chars reads a minus sign but not a plus, so the plus is removed by hand.
        // Without this test "+-5" would then pass as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The end test refuses trailing characters, as in "12a", and the error code refuses numbers
    // outside int, such as 2147483648.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Empty lines are dropped but still counted: "a\r\n\nb" gives {1, "a"} and {3, "b"}.
std::vector<DataCsvReader::NumberedLine> DataCsvReader::SplitLines(std::string_view text) {
    std::vector<NumberedLine> lines;
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a newline; end is then the text size, and pos = end + 1 below
        // steps past it and ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++number;
        // "\r\n" counts as "\n"; a "\r" elsewhere stays part of the line.
        if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back({number, std::string(line)});
        pos = end + 1;
    }
    return lines;
}

// There is always one piece more than there are separators: "a,,b" gives "a", "", "b", and an
// empty text gives one empty piece, not none.
std::vector<std::string> DataCsvReader::Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
        size_t end = text.find(sep, pos);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(pos));
            return parts;
        }
        parts.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::optional<std::vector<DataCsvReader::NumberedLine>> DataCsvReader::ReadResourceLevelNumberedLines(
    const std::string& fileName) {
    std::optional<std::string> text = LoadLevelText(fileName);
    if (!text) return std::nullopt;
    return SplitLines(*text);
}

std::optional<std::vector<std::string>> DataCsvReader::ReadResourceLevelToString(const std::string& fileName) {
    auto lines = ReadResourceLevelNumberedLines(fileName);
    if (!lines) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(lines->size());
    for (auto& l : *lines) out.push_back(std::move(l.text));
    return out;
}

std::optional<std::vector<std::string>> DataCsvReader::ReadResourceLevelCsv(const std::string& fileName) {
    auto lines = ReadResourceLevelToString(fileName);
    if (!lines) return std::nullopt;
    // Reached only after a successful read, so a missing resource is not put on the saved list.
    AddInsertedCsvName(fileName);
    return lines;
}

std::optional<DataCsvReader::StringGrid> DataCsvReader::ReadResourceLevelConfigCsv(const std::string& fileName) {
    auto lines = ReadResourceLevelToString(fileName);
    if (!lines) return std::nullopt;
    StringGrid out;
    out.reserve(lines->size());
    // Blank lines are already gone, so row i is the i-th non-empty line, which can differ from the
    // line number in the file.
    for (const std::string& l : *lines) out.push_back(Split(l, ','));
    AddInsertedCsvName(fileName);
    return out;
}

// Stops at the first bad string and returns nothing rather than a partial list. The field number
// in the message counts from 0.
std::optional<std::vector<int>> DataCsvReader::ListStrChangeToInt(const std::vector<std::string>& data,
                                                                  std::string* error) {
    std::vector<int> out;
    out.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        std::optional<int> v = ParseInt(data[i]);
        if (!v) {
            Report(error, "field " + std::to_string(i) + ": " + Quote(data[i]) + " is not an integer");
            return std::nullopt;
        }
        out.push_back(*v);
    }
    return out;
}

// An empty text fails here, since Split yields one empty piece and that is not an integer. A
// trailing comma fails for the same reason.
std::optional<std::vector<int>> DataCsvReader::ListStrToInt(std::string_view data, std::string* error) {
    return ListStrChangeToInt(Split(data, ','), error);
}

// "1;2,3" gives {{1, 2}, {3}}. Rows may differ in length, and an empty text gives an empty grid,
// but an empty cell inside a row fails the whole parse.
std::optional<DataCsvReader::Grid> DataCsvReader::SplitStrAndChangeToListInt(std::string_view data,
                                                                              std::string* error) {
    Grid grid;
    int row = 0;
    for (const std::string& rowText : Split(data, ',')) {
        if (rowText.empty()) continue;
        std::vector<int> cells;
        int column = 0;
        for (const std::string& cell : Split(rowText, ';')) {
            std::optional<int> v = ParseInt(cell);
            if (!v) {
                // Row numbers count only the rows kept: "1;2,,3;x" reports row 1, cell 1, because
                // the empty row was skipped without raising the counter.
                Report(error, "row " + std::to_string(row) + ", cell " + std::to_string(column) + ": " +
                                  Quote(cell) + " is not an integer");
                return std::nullopt;
            }
            cells.push_back(*v);
            ++column;
        }
        grid.push_back(std::move(cells));
        ++row;
    }
    return grid;
}

// Cells are not checked, so this form cannot fail: "a;,b" gives {{"a", ""}, {"b"}}.
DataCsvReader::StringGrid DataCsvReader::SplitStrAndChangeToListString(std::string_view data) {
    StringGrid grid;
    for (const std::string& rowText : Split(data, ',')) {
        if (rowText.empty()) continue;
        grid.push_back(Split(rowText, ';'));
    }
    return grid;
}

// With no save object or no stored list the result is empty, so callers cannot tell the two apart.
std::vector<std::string> DataCsvReader::LoadInsertedCsvName() {
    GameSaveData* save = GameSaveData::Instance();
    if (!save) return {};
    return save->Load<std::vector<std::string>>(InsertedCsvNameKey).value_or(std::vector<std::string>{});
}

// The whole list is loaded, extended and written back, which keeps names in the order they were
// first added. Without a save object nothing is recorded.
void DataCsvReader::AddInsertedCsvName(const std::string& name) {
    std::vector<std::string> names = LoadInsertedCsvName();
    bool present = false;
    for (const std::string& n : names)
        if (n == name) present = true;
    if (!present) names.push_back(name);
    if (GameSaveData* save = GameSaveData::Instance()) save->Save(InsertedCsvNameKey, names);
}
