#pragma once
// Appends lines to the level editor's text files.
//
//   WriteCSV::Instance()->WriteNewLine(folder, "LevelConfig111.csv", "7,50,20", [] { /* written */ });
//   WriteCSV::Instance()->WriteNewLines(folder, {{"a.csv", "1"}, {"b.csv", "2"}}, &error);  // all or none
#include <string>
#include <utility>
#include <vector>

#include "shell/Callback.h"
#include "shell/Singleton.h"

class WriteCSV : public Singleton<WriteCSV> {
public:
    // Appends `data` and a line break to path/name (the file is created if missing), logs "Write Success!!!"
    // and runs `finished`. False, with the reason in *error, when the file cannot be written; `finished`
    // does not run then.
    bool WriteNewLine(const std::string& path, const std::string& name, const std::string& data,
                      Callback<> finished = {}, std::string* error = nullptr);
    // Replaces path/name with the lines, one per line, and logs "Write Success!!!".
    bool WriteNewFile(const std::string& path, const std::string& name, const std::vector<std::string>& lines,
                      std::string* error = nullptr);
    // Appends one line to each file (creating the folder if needed). Either every line is written or,
    // when one cannot be, the files are put back as they were and the reason is in *error.
    bool WriteNewLines(const std::string& path, const std::vector<std::pair<std::string, std::string>>& lines,
                       std::string* error = nullptr);
};
