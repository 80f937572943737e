/*
 * Writes text lines to files under a folder, either one file at a time or as a group that succeeds
 * or is undone together. The group call first notes the state of every target, then sends each
 * line through the single-line append, and on the first failure uses those notes to roll back.
 * Failures pass through one helper that logs the reason and hands it to the caller.
 */
#include "editor/WriteCSV.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
bool Fail(std::string* error, const std::string& why) {
    engine::LogWarning("WriteCSV: " + why);
    if (error) *error = why;
    return false;
}

// Relies on errno having been set to 0 before the file was opened; otherwise an old error from
// elsewhere could be reported as the cause.
std::string Reason() { return errno ? std::strerror(errno) : "write failed"; }
}  // namespace

bool WriteCSV::WriteNewLine(const std::string& path, const std::string& name, const std::string& data,
                            Callback<> finished, std::string* error) {
    const fs::path file = fs::path(path) / name;
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return Fail(error, "cannot open " + file.string() + ": " + Reason());
    out << data << '\n';
    // Closing flushes the buffered text, so a full disk may show only here; the stream is tested
    // after it for that reason.
    out.close();
    if (!out) return Fail(error, "cannot write " + file.string() + ": " + Reason());
    engine::LogInfo("Write Success!!!");
    finished();
    return true;
}

bool WriteCSV::WriteNewFile(const std::string& path, const std::string& name, const std::vector<std::string>& lines,
                            std::string* error) {
    const fs::path file = fs::path(path) / name;
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "cannot open " + file.string() + ": " + Reason());
    for (const auto& line : lines) out << line << '\n';
    out.close();
    if (!out) return Fail(error, "cannot write " + file.string() + ": " + Reason());
    engine::LogInfo("Write Success!!!");
    return true;
}

bool WriteCSV::WriteNewLines(const std::string& path, const std::vector<std::pair<std::string, std::string>>& lines,
                             std::string* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Fail(error, "cannot make the folder " + path + ": " + ec.message());
    if (!fs::is_directory(path, ec)) return Fail(error, path + " is not a folder");

    // What each file held before, so a failed write can be taken back.
    struct Before {
        fs::path file;
        bool existed = false;
        std::uintmax_t size = 0;
    };
    std::vector<Before> before;
    for (const auto& [name, data] : lines) {
        Before b{fs::path(path) / name};
        // Sizes are taken before the first append, and an unreadable target stops the call while
        // nothing has been written yet.
        b.existed = fs::exists(b.file, ec);
        if (b.existed) b.size = fs::file_size(b.file, ec);
        if (ec) return Fail(error, "cannot read " + b.file.string() + ": " + ec.message());
        before.push_back(b);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        if (WriteNewLine(path, lines[i].first, lines[i].second, {}, &why)) continue;
        // Includes file i itself, since its failed append may have left part of a line. A file of
        // 120 bytes that grew to 135 is cut back to 120; one that did not exist is removed.
        for (size_t k = 0; k <= i; ++k) {
            std::error_code undo;
            if (before[k].existed) fs::resize_file(before[k].file, before[k].size, undo);
            // The file that failed may never have been made, or be a link that is not ours to remove.
            else if (k < i || fs::is_regular_file(fs::symlink_status(before[k].file, undo)))
                fs::remove(before[k].file, undo);
        }
        if (error) *error = why;
        return false;
    }
    return true;
}

