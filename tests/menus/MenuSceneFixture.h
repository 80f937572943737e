#pragma once
// The shipped main scene on a fresh profile, started up until the home screen has appeared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "menus/UIMenu.h"
#include "services/AdLogicManager.h"
#include "shell/CurrentTopDialog.h"
#include "shell/UIControl.h"

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));
        engine::EventSystem::Install(eng);
    }
    void TearDown() override {
        gUIControl = nullptr;
        engine::Platform::Reset();
        AdLogicManager::networks = AdNetworks::Test;  // a test may have switched the ad networks off
    }

    // Loads the scene and runs until the home screen is on top and its animation has played.
    void StartToHome() {
        std::string error;
        engine::Node* root = engine::Instantiate("Scenes/Main", eng.SceneRoot(), &error);
        ASSERT_NE(root, nullptr) << error;
        ctl = root->GetComponent<UIControl>();
        ASSERT_NE(ctl, nullptr);
        for (int i = 0; i < 600 && !(ctl->StartUpFinished() && ctl->uiHome->IsShow()); ++i) Frames(1);
        ASSERT_TRUE(ctl->uiHome->IsShow());
        Frames(60);
        // A first launch of the day may open the daily reward over the home screen.
        ClosePopups(ctl->uiHome.get());
        ASSERT_EQ(Top(), ctl->uiHome.get());
    }
    void Frames(int n) { eng.RunFrames(n); }
    // Enough for a screen change with its animations.
    void Settle() { Frames(60); }
    QZView* Top() const { return CurrentTopDialog::Instance()->GetCurrentTopDialog(); }
    void ClosePopups(QZView* view) {
        for (QZView* p : view->LiveFloatSonDialogs()) p->Close(false);
        Frames(2);
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->GetText() : "<no text>"; }
    static void Click(engine::Node* base, const std::string& path) {
        engine::Node* n = path.empty() || !base ? base : base->Find(path);
        ASSERT_NE(n, nullptr) << path;
        auto* b = n->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    // Home -> level list, settled.
    void OpenLevelList() {
        ctl->uiHome->ShowLevel();
        Settle();
        ASSERT_EQ(Top(), ctl->uiLevel.get());
    }

    TempDataDir dir;
    engine::Engine eng;
    UIControl* ctl = nullptr;
};
