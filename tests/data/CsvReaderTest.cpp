/*
 * Tests how level text files and grid strings become lines, fields and integer grids. The file
 * tests write small level files into a temporary resource root through the fixture and read them
 * back by name; the grid tests pass strings straight to the static parsers. A failed parse gives a
 * result that tests false, while empty text is a good parse with an empty grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/DataCsvReader.h"
#include "shell/GameSaveData.h"

namespace {

using Grid = DataCsvReader::Grid;
using Lines = std::vector<std::string>;

class CsvReaderTest : public DataTest {
protected:
    // The base class builds the data directory and the engine before this member, so both are in
    // place when the reader is fetched.
    DataCsvReader& csv = *DataCsvReader::Instance();
};

TEST_F(CsvReaderTest, CrlfAndBlankLinesGiveTheSameNumbering) {
    WriteLevelFile("Unix", "a;1\n\nb;2\n\n\nc;3\n");
    WriteLevelFile("Dos", "a;1\r\n\r\nb;2\r\n\r\n\r\nc;3");
    const Lines expected = {"a;1", "b;2", "c;3"};
    EXPECT_EQ(csv.ReadResourceLevelToString("Unix"), expected);
    EXPECT_EQ(csv.ReadResourceLevelToString("Dos"), expected);

    auto numbered = csv.ReadResourceLevelNumberedLines("Dos");
    ASSERT_TRUE(numbered);
    ASSERT_EQ(numbered->size(), 3u);
    EXPECT_EQ((*numbered)[2].line, 6);
    EXPECT_EQ((*numbered)[2].text, "c;3");
}

TEST_F(CsvReaderTest, ConfigLinesKeepEmptyFieldsAndReadsRecordTheirNames) {
    WriteLevelFile("Config", "1,12,2430,0,3\r\n2,,5,\r\n");
    WriteLevelFile("Types", "0;1\n");
    auto config = csv.ReadResourceLevelConfigCsv("Config");
    ASSERT_TRUE(config);
    // The trailing comma of "2,,5," yields a fourth, empty field, and the carriage return does not
    // end up in it.
    EXPECT_EQ(*config, (DataCsvReader::StringGrid{{"1", "12", "2430", "0", "3"}, {"2", "", "5", ""}}));

    EXPECT_EQ(csv.LoadInsertedCsvName(), Lines{"Config"});
    EXPECT_EQ(csv.ReadResourceLevelCsv("Types"), Lines{"0;1"});
    csv.ReadResourceLevelToString("Types");  // records nothing
    csv.ReadResourceLevelCsv("Config");      // already there
    EXPECT_EQ(csv.LoadInsertedCsvName(), (Lines{"Config", "Types"}));
    // The list of names is also kept in the save data, as a JSON array in the order of first
    // reading.
    EXPECT_EQ(GameSaveData::Instance()->GetData("InsertedCsvName"), R"(["Config","Types"])");

    // A failed read must not add its name, so the list stays at two.
    EXPECT_FALSE(csv.ReadResourceLevelCsv("Missing"));
    EXPECT_EQ(csv.LoadInsertedCsvName().size(), 2u);
}

TEST_F(CsvReaderTest, GridTexts) {
    // A trailing comma and empty rows are skipped.
    const std::string rows = "0;0;0;0;1;0;0;0;2,2;0;0;1;1;1;0;0;0";
    auto plain = DataCsvReader::SplitStrAndChangeToListInt(rows);
    auto trailing = DataCsvReader::SplitStrAndChangeToListInt(rows + ",");
    std::string withGaps = ",";
    // Nine one-digit cells and eight semicolons make 17 characters, so index 17 is the comma
    // between the rows and the second row starts at 18.
    withGaps.append(rows, 0, 17).append(",,").append(rows, 18);
    auto gaps = DataCsvReader::SplitStrAndChangeToListInt(withGaps);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (Grid{{0, 0, 0, 0, 1, 0, 0, 0, 2}, {2, 0, 0, 1, 1, 1, 0, 0, 0}}));
    EXPECT_EQ(trailing, plain);
    EXPECT_EQ(gaps, plain);

    // Blanks around a number and a leading sign are accepted.
    EXPECT_EQ(DataCsvReader::SplitStrAndChangeToListInt(" -3; +4 ;\t5"), (Grid{{-3, 4, 5}}));
    EXPECT_EQ(DataCsvReader::SplitStrAndChangeToListInt(""), Grid{});

    // Colour grids stay text, empty cells included, whatever they hold.
    EXPECT_EQ(DataCsvReader::SplitStrAndChangeToListString("FFFFFF;;zz,,00FF00,"),
              (DataCsvReader::StringGrid{{"FFFFFF", "", "zz"}, {"00FF00"}}));

    // A long grid (hundreds of characters) comes back cell for cell.
    std::string longText;
    for (int r = 0; r < 60; ++r) {
        for (int c = 0; c < 9; ++c) longText += std::to_string(r * 9 + c) + (c < 8 ? ";" : ",");
    }
    auto big = DataCsvReader::SplitStrAndChangeToListInt(longText);
    ASSERT_TRUE(big);
    ASSERT_EQ(big->size(), 60u);
    // Each cell holds r * 9 + c, so the last one is 59 * 9 + 8 = 539.
    EXPECT_EQ((*big)[59][8], 539);
}

TEST_F(CsvReaderTest, BadIntegersAreErrorsNotCrashes) {
    struct Case {
        std::string text;
        std::string where;
    };
    // Rows and cells in the messages count from 0. 99999999999 does not fit a 32-bit int, and the
    // blank inside "1 2" is not trimmed away.
    const std::vector<Case> cases = {
        {"1;2;x", "row 0, cell 2: 'x'"},
        {"1;2;3,4;;5", "row 1, cell 1: ''"},
        {"1;2.5", "row 0, cell 1: '2.5'"},
        {"99999999999", "row 0, cell 0: '99999999999'"},
        {"1;+-2", "row 0, cell 1: '+-2'"},
        {"1 2", "row 0, cell 0: '1 2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(DataCsvReader::SplitStrAndChangeToListInt(c.text, &error));
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
    // Without an error string to fill, the failure goes to the log instead, as one line.
    CapturedLog log(engine::LogLevel::Error);
    EXPECT_FALSE(DataCsvReader::SplitStrAndChangeToListInt("a"));
    EXPECT_EQ(log.lines.size(), 1u);

    EXPECT_EQ(DataCsvReader::ListStrToInt("1,12,2430,0,3"), (std::vector<int>{1, 12, 2430, 0, 3}));
    EXPECT_FALSE(DataCsvReader::ListStrToInt("1,,3"));
    EXPECT_EQ(DataCsvReader::ListStrChangeToInt({"7", " -8 "}), (std::vector<int>{7, -8}));
    EXPECT_FALSE(DataCsvReader::ListStrChangeToInt({"7", "eight"}));
}

}  // namespace
