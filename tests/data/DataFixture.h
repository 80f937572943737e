#pragma once
// Shared set-up for the game data tests: an engine, a fresh data directory and, on request, a resource
// root of level text files written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../shell/TempDataDir.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

class DataTest : public ::testing::Test {
protected:
    ~DataTest() override {
        if (mOwnRoot) engine::Res().SetRoot(engine::Resources::DefaultRoot());
    }
    // Writes "<temp>/res/Level/<name>.txt" and makes "<temp>/res" the resource root.
    void WriteLevelFile(const std::string& name, const std::string& text) {
        const std::filesystem::path root = dir.path / "res";
        std::filesystem::create_directories(root / "Level");
        std::ofstream(root / "Level" / (name + ".txt"), std::ios::binary) << text;
        if (!mOwnRoot) {
            ASSERT_TRUE(engine::Res().SetRoot(root));
            mOwnRoot = true;
        } else {
            engine::Res().ClearCache();
        }
    }

    TempDataDir dir;
    engine::Engine eng;

private:
    bool mOwnRoot = false;
};
