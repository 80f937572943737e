#pragma once
// A fresh data directory (and preference store) per test, removed afterwards, plus captured log lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

class TempDataDir {
public:
    TempDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelloria-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path = pattern;
        engine::PrefStore::Reset();
        engine::SetDataDir(path.string());
    }
    ~TempDataDir() {
        engine::PrefStore::Reset();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Closes the store so the next use reads the file again, as a restart would.
    void Reopen() { engine::PrefStore::Reset(); }
    std::filesystem::path path;
};

class CapturedLog {
public:
    explicit CapturedLog(engine::LogLevel min = engine::LogLevel::Warning) {
        engine::SetLogSink([this, min](engine::LogLevel level, const std::string& line) {
            if (level >= min) lines.push_back(line);
        });
    }
    ~CapturedLog() { engine::SetLogSink(nullptr); }
    bool Contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};
