// Level previews from several packs, rendered the way the player sees them. With PELLORIA_SHOT_DIR set
// the pictures are kept there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../shell/TempDataDir.h"
#include "data/DataLevelManager.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Renderer.h"
#include "engine/Template.h"
#include "play/level/UIReviewItem.h"
#include "play/level/UITipGameLevel.h"
#include "shell/UIControl.h"

// Boots the main scene on an engine with an offscreen renderer, then opens the preview pop-up for
// five levels spread over the catalogue and checks that each builds a grid and gives a non-empty
// frame. The renderer is attached before the scene is instantiated, and start-up must have filled
// the level list before it is indexed. The pop-up is closed and a few frames run before the next
// level opens.
TEST(PreviewPictures, LevelsFromDifferentPacksShowTheirGrids) {
    TempDataDir dir;
    engine::Engine eng;
    engine::EventSystem::Install(eng);
    auto renderer = engine::Renderer::CreateOffscreen(720, 1280);
    ASSERT_TRUE(renderer);
    renderer->Attach(eng);
    engine::Node* root = engine::Instantiate("Scenes/Main", eng.SceneRoot());
    ASSERT_NE(root, nullptr);
    auto* ctl = root->GetComponent<UIControl>();
    // Start-up is polled frame by frame with a cap of 400, so a start-up that hangs ends in failed
    // assertions below instead of an endless loop.
    for (int i = 0; i < 400 && !ctl->StartUpFinished(); ++i) eng.RunFrames(1);
    eng.RunFrames(180);
    auto levels = DataLevelManager::Instance()->GetAllLevelData();
    ASSERT_EQ(levels.size(), 1000u);
    const char* shots = std::getenv("PELLORIA_SHOT_DIR");
    // The ids are zero-based indices, hence the size check above; picture names count from one, so
    // id 3 is saved as preview_level_4.png.
    for (int id : {3, 257, 512, 720, 999}) {
        const DataLevel& l = levels[id];
        ctl->ShowTipGameLevelManual(id, 0, l.brick_type, l.level_colorful, l.brick_colorhex);
        eng.RunFrames(60);
        ASSERT_TRUE(ctl->uiTipGameLevel) << id;
        // Preview cells: one per cell of the grid's rows.
        auto cells = ctl->uiTipGameLevel->node()->GetComponentsInChildren<UIReviewItem>(true);
        EXPECT_GE(cells.size(), 9u * 5u) << id;
        auto frame = renderer->CaptureFrame();
        EXPECT_FALSE(frame.Empty());
        if (shots) renderer->Screenshot(std::string(shots) + "/preview_level_" + std::to_string(id + 1) + ".png");
        ctl->uiTipGameLevel->Close(false);
        eng.RunFrames(5);
    }
}
