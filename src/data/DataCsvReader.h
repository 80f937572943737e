#pragma once
// Level text resources (one level per line under "Level/") and the grid text form: rows split by ",",
// cells by ";", row 0 first; empty rows are skipped.
//
// Reads and parses never throw: a missing resource or a cell that is not a decimal integer gives no
// result. The parsers log the problem unless the caller asks for it through `error`.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Singleton.h"

class DataCsvReader : public Singleton<DataCsvReader> {
public:
    // Saved list of the level text resources that have been read.
    static constexpr const char* InsertedCsvNameKey = "InsertedCsvName";

    using Grid = std::vector<std::vector<int>>;
    using StringGrid = std::vector<std::vector<std::string>>;

    // The non-empty lines of "Level/" + fileName, in order; records fileName.
    std::optional<std::vector<std::string>> ReadResourceLevelCsv(const std::string& fileName);
    // The same lines, each split on "," (empty fields kept); records fileName.
    std::optional<StringGrid> ReadResourceLevelConfigCsv(const std::string& fileName);
    // The non-empty lines without recording the name.
    std::optional<std::vector<std::string>> ReadResourceLevelToString(const std::string& fileName);

    // The non-empty lines with their 1-based line numbers in the file (for messages); records nothing.
    struct NumberedLine {
        int line = 0;
        std::string text;
    };
    std::optional<std::vector<NumberedLine>> ReadResourceLevelNumberedLines(const std::string& fileName);

    // Each string as an integer, in order.
    static std::optional<std::vector<int>> ListStrChangeToInt(const std::vector<std::string>& data,
                                                              std::string* error = nullptr);
    // `data` split on "," and each piece as an integer.
    static std::optional<std::vector<int>> ListStrToInt(std::string_view data, std::string* error = nullptr);
    // A grid text as rows of integers.
    static std::optional<Grid> SplitStrAndChangeToListInt(std::string_view data, std::string* error = nullptr);
    // A grid text as rows of strings (an empty cell is an empty string).
    static StringGrid SplitStrAndChangeToListString(std::string_view data);

    std::vector<std::string> LoadInsertedCsvName();
    // Appends `name` unless it is there already, and saves the list either way.
    void AddInsertedCsvName(const std::string& name);

    // Decimal integer with optional sign; white space around it is allowed. None if not an int.
    static std::optional<int> ParseInt(std::string_view text);
    // The text's lines after "\r\n" -> "\n", empty ones dropped, with 1-based line numbers.
    static std::vector<NumberedLine> SplitLines(std::string_view text);
    // `text` split on `sep`, empty pieces kept.
    static std::vector<std::string> Split(std::string_view text, char sep);
};
