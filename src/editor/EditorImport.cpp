/*
 * Merges the level editor's three files into the four level texts. All seven files are read into
 * memory, each editor line is turned into four catalogue lines, and these are placed in copies of
 * the texts at index number - 1. One shared list of problems steers the work: the stages add to it
 * and go on, so that one run reports as much as it can, and the import stops at a gate when the
 * list is not empty. Only after the last gate are the copies written out.
 */
#include "editor/EditorImport.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "data/DataCsvReader.h"
#include "data/LevelValidation.h"
#include "editor/EditorLevelText.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCatalogueLevels = 1000;  // ten packs of a hundred

// Lines are paired between files by their index here, while messages use the stored line number,
// so blank lines in one file shift neither the pairing nor the reported place.
struct TextFile {
    fs::path path;
    std::vector<DataCsvReader::NumberedLine> lines;  // non-empty lines, numbered as in the file
};

// An unreadable file adds a problem and gives none; the caller reads on, so that all unreadable
// files are named in one run.
std::optional<TextFile> ReadLines(const fs::path& path, std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path.string() + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return TextFile{path, DataCsvReader::SplitLines(ss.str())};
}

std::string Where(const TextFile& f, int line) { return f.path.string() + ":" + std::to_string(line) + ": "; }

// One level of the editor, read and checked.
struct EditorLevel {
    int number = 0;
    std::string config, type, value, color;
};

// Index i must be valid in all three files; the caller compares their line counts first. The
// result is none exactly when this level added a problem.
std::optional<EditorLevel> ReadLevel(const TextFile& config, const TextFile& types, const TextFile& values, size_t i,
                                     std::vector<std::string>& problems) {
    const auto& cl = config.lines[i];
    const auto& tl = types.lines[i];
    const auto& vl = values.lines[i];
    // Success is judged by growth from this mark, as the list may already hold problems of earlier
    // levels.
    const size_t before = problems.size();
    const std::vector<std::string> fields = DataCsvReader::Split(cl.text, ',');
    std::optional<std::vector<int>> ints;
    if (fields.size() != 3) {
        problems.push_back(Where(config, cl.line) + "an editor level has 3 fields (number, balls, highest score), not " +
                           std::to_string(fields.size()));
    } else {
        // A score of 0 passes the test below but not the import: it becomes the target score,
        // which LevelRowProblems wants above 0.
        std::string error;
        ints = DataCsvReader::ListStrChangeToInt(fields, &error);
        if (!ints) problems.push_back(Where(config, cl.line) + error);
        else if ((*ints)[0] < 1 || (*ints)[1] < 1 || (*ints)[2] < 0)
            problems.push_back(Where(config, cl.line) +
                               "needs a level number and ball count of at least 1 and a score of at least 0");
    }
    // Parses one grid line and insists on nine cells in each row, reporting the first bad row
    // under the line's number in its own file.
    auto grid = [&](const TextFile& f, const DataCsvReader::NumberedLine& l) -> std::optional<DataCsvReader::Grid> {
        std::string error;
        auto g = DataCsvReader::SplitStrAndChangeToListInt(l.text, &error);
        if (!g) {
            problems.push_back(Where(f, l.line) + error);
            return std::nullopt;
        }
        for (size_t r = 0; r < g->size(); ++r)
            if ((*g)[r].size() != size_t(editor_text::kColumns)) {
                problems.push_back(Where(f, l.line) + "row " + std::to_string(r) + " has " +
                                   std::to_string((*g)[r].size()) + " cells, expected 9");
                return std::nullopt;
            }
        return g;
    };
    const auto typeGrid = grid(types, tl);
    const auto valueGrid = grid(values, vl);
    if (typeGrid && valueGrid && typeGrid->size() != valueGrid->size())
        problems.push_back(Where(types, tl.line) + "the type grid has " + std::to_string(typeGrid->size()) +
                           " rows but the value grid has " + std::to_string(valueGrid->size()));
    // Past this point the three numbers and both grids are known to be there, because each way of
    // missing one has added a problem. The dereferences below rely on it.
    if (problems.size() != before) return std::nullopt;

    // Starts at 0, so a grid of zeros gives 0. Negative cells do not lower it and are refused by
    // the row check further down.
    int maxValue = 0;
    for (const auto& row : *valueGrid)
        for (int v : row) maxValue = std::max(maxValue, v);
    const std::vector<int>& f = *ints;
    EditorLevel level;
    level.number = f[0];
    // The editor's "12,50,300" with 7 as the largest cell becomes "12,50,300,0,7": the 0 marks the
    // level as not colourful and the last field is the maximum value.
    level.config = std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]) + ",0," +
                   std::to_string(maxValue);
    level.type = tl.text;
    level.value = vl.text;
    level.color = editor_text::PlainColourLine(int(typeGrid->size()));

    // The catalogue row it becomes must pass the database build's own checks (the same function).
    const DataLevel row(f[0] - 1, 0, maxValue, f[1], f[2], level.type, level.value, level.color);
    const std::string name = "level " + std::to_string(f[0]) + ": ";
    // The start of each reason picks the file to blame, and what matches neither grid goes to the
    // configuration line. Rewording the messages in LevelRowProblems would therefore move them to
    // the wrong file.
    for (const std::string& p : LevelRowProblems(row)) {
        if (p.rfind("type grid", 0) == 0)
            problems.push_back(Where(types, tl.line) + name + p);
        else if (p.rfind("value grid", 0) == 0)
            problems.push_back(Where(values, vl.line) + name + p);
        else
            problems.push_back(Where(config, cl.line) + name + p);
    }
    if (problems.size() != before) return std::nullopt;
    return level;
}

// Writes every file through a sibling temporary and renames them all only once all are written.
bool WriteAll(const std::vector<std::pair<fs::path, std::vector<std::string>>>& files, std::string& error) {
    std::vector<fs::path> parts;
    // Errors are ignored here, since a part that was already renamed or never created is simply
    // not there to remove.
    auto cleanUp = [&] {
        std::error_code ec;
        for (const auto& p : parts) fs::remove(p, ec);
    };
    for (const auto& [path, lines] : files) {
        fs::path part = path;
        part += ".part";
        // Listed before it is opened, so that a half-written part is removed as well.
        parts.push_back(part);
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) out << line << '\n';
        // Closed before the test, because buffered text may fail to reach the disk only when it is
        // flushed.
        out.close();
        if (!out) {
            error = "cannot write " + part.string();
            cleanUp();
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        fs::rename(parts[i], files[i].first, ec);
        if (ec) {
            error = "cannot replace " + files[i].first.string() + ": " + ec.message();
            cleanUp();
            return false;
        }
    }
    return true;
}

std::vector<std::string> Texts(const TextFile& f) {
    std::vector<std::string> out;
    out.reserve(f.lines.size());
    for (const auto& l : f.lines) out.push_back(l.text);
    return out;
}

}  // namespace

EditorImportResult ImportEditorLevels(const fs::path& editorDir, const fs::path& levelDir,
                                      const EditorImportNames& names) {
    EditorImportResult result;
    auto& problems = result.problems;
    const auto config = ReadLines(editorDir / editor_text::kConfigFile, problems);
    const auto types = ReadLines(editorDir / editor_text::kTypeFile, problems);
    const auto values = ReadLines(editorDir / editor_text::kValueFile, problems);
    // The order configuration, type, value, colour is fixed here; the parts array in the placing
    // loop must follow it.
    std::vector<std::optional<TextFile>> targets;
    for (const std::string* n : {&names.config, &names.type, &names.value, &names.color})
        targets.push_back(ReadLines(levelDir / *n, problems));
    // After this gate all the optional files hold a value and may be dereferenced.
    if (!problems.empty()) return result;

    const size_t editorCount = config->lines.size();
    for (const TextFile* f : {&*types, &*values})
        if (f->lines.size() != editorCount)
            problems.push_back(f->path.string() + ": has " + std::to_string(f->lines.size()) + " levels but " +
                               config->path.string() + " has " + std::to_string(editorCount));
    const size_t catalogueCount = targets[0]->lines.size();
    for (size_t k = 1; k < targets.size(); ++k)
        if (targets[k]->lines.size() != catalogueCount)
            problems.push_back(targets[k]->path.string() + ": has " + std::to_string(targets[k]->lines.size()) +
                               " levels but " + targets[0]->path.string() + " has " + std::to_string(catalogueCount));
    if (!problems.empty()) return result;
    if (editorCount == 0) {
        problems.push_back(config->path.string() + ": holds no level");
        return result;
    }

    // Edited copies; the loaded targets keep their paths for the writing step.
    std::vector<std::vector<std::string>> texts;
    for (const auto& t : targets) texts.push_back(Texts(*t));
    std::map<int, int> lineOfNumber;  // level number -> configuration line that wrote it
    for (size_t i = 0; i < editorCount; ++i) {
        std::optional<EditorLevel> level = ReadLevel(*config, *types, *values, i, problems);
        if (!level) continue;
        // Two lines for one level: which was meant is not for us to guess.
        const int line = config->lines[i].line;
        // emplace keeps the first entry when the number is known, so the message can name the line
        // that used it first.
        if (auto [it, fresh] = lineOfNumber.emplace(level->number, line); !fresh) {
            problems.push_back(Where(*config, line) + "level " + std::to_string(level->number) +
                               " is written twice (also at line " + std::to_string(it->second) + ")");
            continue;
        }
        // Read again for each level, as appending makes the texts longer. With 40 levels in the
        // catalogue, 41 followed by 42 are both added; 42 written before 41 is refused, since its
        // index 41 is past the count of 40.
        const size_t count = texts[0].size();
        // Cannot wrap below zero: ReadLevel accepts only numbers from 1.
        const size_t at = size_t(level->number) - 1;
        if (level->number > kCatalogueLevels) {
            problems.push_back(Where(*config, config->lines[i].line) + "level " + std::to_string(level->number) +
                               " is past the catalogue's " + std::to_string(kCatalogueLevels) + " levels");
            continue;
        }
        if (at > count) {
            problems.push_back(Where(*config, config->lines[i].line) + "level " + std::to_string(level->number) +
                               " would leave a gap: the catalogue has " + std::to_string(count) + " levels");
            continue;
        }
        const std::string* parts[] = {&level->config, &level->type, &level->value, &level->color};
        // The count was taken before this loop, so all four texts make the same choice between
        // replacing and adding and stay equally long.
        for (size_t k = 0; k < texts.size(); ++k) {
            if (at == count) texts[k].push_back(*parts[k]);
            else texts[k][at] = *parts[k];
        }
        (at == count ? result.appended : result.replaced) += 1;
    }
    if (!problems.empty()) {
        // Levels that passed were already counted, but nothing is written, so the counts go back
        // to zero.
        result.replaced = result.appended = 0;
        return result;
    }

    std::vector<std::pair<fs::path, std::vector<std::string>>> files;
    for (size_t k = 0; k < targets.size(); ++k) files.push_back({targets[k]->path, texts[k]});
    std::string error;
    if (!WriteAll(files, error)) {
        problems.push_back(error);
        result.replaced = result.appended = 0;
    }
    return result;
}

int AppendEditorLevels(const fs::path& editorDir, const fs::path& levelDir, std::ostream& out,
                       const EditorImportNames& names) {
    // The number of problems alone decides the exit code; the replaced and added counts are
    // printed only when there are none.
    const EditorImportResult r = ImportEditorLevels(editorDir, levelDir, names);
    for (const auto& p : r.problems) out << p << "\n";
    if (!r.problems.empty()) {
        out << "leveldb: " << r.problems.size() << " problem(s) in the editor's levels; the level texts are unchanged\n";
        return 1;
    }
    out << "leveldb: " << r.replaced << " level(s) replaced and " << r.appended << " added in "
        << levelDir.string() << "\n";
    return 0;
}
