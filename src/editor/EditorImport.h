#pragma once
// Turns the level editor's three files into catalogue levels: each level the editor wrote is placed in
// the four level texts (the sources of the packaged database) at the line of its number, replacing the
// level there or, one past the last, adding it. Not colourful: the colour line is white cells of the same
// shape, and the maximum value is the largest value of the grid.
//
//   AppendEditorLevels("<data>/Level", "resources/Level", std::cerr);  // 0 when every level went in
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct EditorImportNames {
    std::string config = "LevelConfig.txt";
    std::string type = "LevelBrickType.txt";
    std::string value = "LevelBrickValue.txt";
    std::string color = "LevelBrickColor.txt";
};

struct EditorImportResult {
    int replaced = 0;
    int appended = 0;
    // "<file>:<line>: <reason>"; when not empty nothing was changed.
    std::vector<std::string> problems;
};

// Everything is checked before anything is written: any problem (an editor line that does not read as a
// level, a level the database build would refuse, one level number on two lines, files of different
// lengths, a level number that would leave a gap) leaves the level texts as they were. The texts are
// written through temporary files renamed over them.
EditorImportResult ImportEditorLevels(const std::filesystem::path& editorDir, const std::filesystem::path& levelDir,
                                      const EditorImportNames& names = {});

// The same, reporting to `out`; 0 on success, 1 on problems.
int AppendEditorLevels(const std::filesystem::path& editorDir, const std::filesystem::path& levelDir,
                       std::ostream& out, const EditorImportNames& names = {});
