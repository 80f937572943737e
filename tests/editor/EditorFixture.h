/*
 * Drives the level editor through its own buttons and input fields, so tests follow the same path
 * as a user. SetUp prepares the resources, event system and output folder; a test then calls Open,
 * which creates the screen and sets edit, and the other screen helpers rely on that pointer.
 * Results are read back from labels, written files or saved preferences.
 */
#pragma once
// The editor screen on its own (no game controller) on a fresh profile, writing into a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../shell/TempDataDir.h"
#include "editor/UIEdit.h"
#include "editor/UIEditBrickElementItem.h"
#include "editor/UIEditToolElementItem.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "shell/GameSaveData.h"

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its resources.
        ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));
        engine::EventSystem::Install(eng);
        out = dir.path / "Level";
        UIEdit::SetOutputFolder(out.string());
    }
    void TearDown() override {
        // The folder is set through a static call and would outlast this object, so it is set
        // again here to keep this test's path from later ones.
        UIEdit::SetOutputFolder("");
        engine::Platform::Reset();
    }

    // Creates the screen (optionally with a saved level counter first) and lets it start.
    void Open(int savedLevelId = 0) {
        // Saved before the screen is created, so that it is there when the screen starts. 0 means
        // that no counter is saved.
        if (savedLevelId) GameSaveData::Instance()->Save("mCurrentLevelId", savedLevelId);
        std::string error;
        engine::Node* n = engine::Instantiate("Prefabs/UIEdit", eng.SceneRoot(), &error);
        ASSERT_NE(n, nullptr) << error;
        edit = n->GetComponent<UIEdit>();
        ASSERT_NE(edit, nullptr);
        eng.RunFrames(2);
        ASSERT_EQ(edit->mToolElementItems.size(), 15u);
    }

    static void Click(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        auto* b = n->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << n->Path();
        b->Click();
    }
    void ClickButton(const std::string& path) { Click(edit->node()->Find(path)); }
    void Type(engine::Ref<engine::InputField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        field->SetText(text);
    }
    void NewGrid(int rows) {
        Type(edit->mRowCountInput, std::to_string(rows));
        ClickButton("Inputs/Create");
        eng.RunFrames(1);
    }
    void Tool(int code) {
        ASSERT_GE(code, -4);
        ASSERT_LE(code, 10);
        // Tool codes run from -4 to 10 and the items are stored in that order: code -4 is item 0,
        // code 10 is item 14.
        Click(edit->mToolElementItems[code + 4]->node());
    }
    UIEditBrickElementItem* Cell(int i) {
        EXPECT_LT(i, int(edit->mBrickElementItems.size()));
        return i < int(edit->mBrickElementItems.size()) ? edit->mBrickElementItems[i].get() : nullptr;
    }
    void Paint(int i) { Click(Cell(i)->node()); }
    void PaintWith(int code, int rank, int cell) {
        // Tool and rank come first because the click on the cell is what paints.
        Tool(code);
        Type(edit->mBrickRankInput, std::to_string(rank));
        Paint(cell);
    }
    void Save() { ClickButton("Buttons/Save"); }

    static std::string Text(const engine::Ref<engine::Text>& t) { return t ? t->GetText() : "<none>"; }
    std::string File(const std::string& name) const {
        // Binary mode keeps line endings as written, so tests can compare exact bytes.
        std::ifstream in(out / name, std::ios::binary);
        if (!in) return "<missing>";
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string Pref(const std::string& key) {
        auto v = engine::PrefStore::Instance().Get(key);
        return v ? *v : "<absent>";
    }
    bool Saved() const { return edit->mSaveTip && edit->mSaveTip->ActiveSelf(); }

    TempDataDir dir;
    engine::Engine eng;
    std::filesystem::path out;
    UIEdit* edit = nullptr;
};

// Three empty rows: every level the editor writes starts with them.
inline const std::string kEmpty3 = "0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,";
