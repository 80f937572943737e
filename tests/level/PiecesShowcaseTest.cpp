// Every brick template and every item on one board, with balls of several skins in flight and a burst:
// the picture a player would see, kept in PELLORIA_SHOT_DIR when it is set.
#include "PlayScreenFixture.h"

#include "engine/SpriteRenderer.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/WidgetPool.h"

TEST_F(PlayScreenTest, PiecesShowcase) {
    auto renderer = engine::Renderer::CreateOffscreen(720, 1280);
    ASSERT_TRUE(renderer);
    renderer->Attach(eng);
    WidgetPool::Instance()->Init();
    // Bricks of templates 0 to 8 (codes 1, -1..-4, 15..18) and the items (codes 2, 3, 5..10), row 0 lowest.
    SelectLevel(0, 0,
                "1;-1;-2;-3;-4;1;1;1;1,15;16;17;18;1;1;1;1;1,2;3;5;6;7;8;9;10;1,0;0;0;0;0;0;0;0;0",
                "5;6;7;8;9;10;11;12;13,14;15;16;17;18;19;20;21;22,0;0;0;0;0;0;0;0;12,0;0;0;0;0;0;0;0;0", 12,
                300);
    StartLevel();
    // The two endless shapes join the picture in the empty top row.
    for (int t : {9, 10}) {
        NewBrick* b = NewBrick::Create(t);
        ASSERT_NE(b, nullptr) << "template " << t;
        b->InitColorBrick(20, 0);
        b->Init(board->mBrickParent.get(), 3, t - 6, 7 + t);
    }
    int bricks = int(board->node()->GetComponentsInChildren<NewBrick>().size());
    EXPECT_EQ(bricks, 9 + 9 + 1 + 2);

    // The first game's guide pauses the screen: put it away.
    for (auto& p : std::vector<engine::Ref<QZView>>(screen->GetFloatSonDialog()))
        if (p) p->Close(false);
    Frames(3);
    ASSERT_FALSE(screen->GetPauseState());
    Seconds(3);  // the stage banner goes by

    // A shot up the middle, then a few balls dressed in other skins.
    engine::Vec2 gun = shooter->node()->WorldPosition();
    eng.GetInput().InjectMouseButton(0, true, gun + engine::Vec2(60, 400));
    Frames(2);
    eng.GetInput().InjectMouseMove(gun + engine::Vec2(62, 402));
    Frames(2);
    eng.GetInput().InjectMouseButton(0, false, gun + engine::Vec2(62, 402));
    Seconds(0.5);
    auto skins = engine::Res().LoadAllSprites("Textures/Skin");
    ASSERT_TRUE(skins);
    int dressed = 0;
    for (auto& ball : shooter->mShootedBalls)
        if (ball && ball->mFace) ball->mFace->sprite = (*skins)[size_t(3 + 5 * dressed++) % skins->size()];
    EXPECT_GE(dressed, 3);
    gUIControl->ShowBrickBreakEffect(engine::Vec3(board->mBrickParent->WorldPosition() + engine::Vec2(200, 130)),
                                     engine::Color::FromBytes(255, 180, 60));
    Frames(6);
    auto frame = renderer->CaptureFrame();
    EXPECT_FALSE(frame.Empty());
    if (const char* dir = std::getenv("PELLORIA_SHOT_DIR"))
        renderer->Screenshot(std::string(dir) + "/pieces_showcase.png");
}
