/*
 * Drives the level play screen to its end-of-level pop-ups and checks what they show, pay, charge
 * and start next. The fixture builds a headless scene with a small level catalogue; its helpers
 * start a level, force a win or a loss, and step the engine frame by frame, so timings are counted
 * in frames and not on a clock. A loss runs from the continue offer to the lose dialog, then on to
 * retry, home, skip or paid continue. A win runs through the win dialog to the level list and the
 * preview. Progress, coins and analytics are shared singletons, so tests with several cases put
 * values back between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "data/DataConfig.h"
#include "data/DataCsvReader.h"
#include "data/DataLevel.h"
#include "data/DataLevelManager.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "data/Define.h"
#include "data/LevelDatabase.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "menus/UIMenu.h"
#include "menus/UITipGuide.h"
#include "menus/UITipNewSkin.h"
#include "menus/UITipPayConfirm.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UILevelContinue.h"
#include "play/level/UILevelLose.h"
#include "play/level/UILevelWin.h"
#include "play/level/UIReviewItem.h"
#include "play/level/UITipGameLevel.h"
#include "services/ads/AdSdk.h"
#include "services/selfpromo/SelfAdInterstitial.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/CurrentTopDialog.h"
#include "shell/UIControl.h"

using engine::Node;

namespace {

constexpr int kLevelCount = 25;  // pack 0, levels 0..24; level 24 is the last one of the catalogue

// Three rows: a full row of bricks, a row with items, and a row with a special brick.
const std::string kTypes = "1;1;1;1;1;1;1;1;1,0;2;0;0;3;0;0;8;0,0;0;0;15;0;-1;0;0;0";
// Has the same shape as kTypes: commas part the rows, semicolons part the nine cells of a row. The
// 2 in the fourth cell of the last row therefore belongs to the brick of type 15.
const std::string kValues = "3;3;3;3;3;3;3;3;3,0;1;0;0;1;0;0;1;0,0;0;0;2;0;2;0;0;0";
// One colour per cell of kTypes. Row 0 is red, and the green and the blue of row 2 sit under types
// 15 and -1 in columns 3 and 5, which lets the preview test tell those cells apart.
const std::string kColors =
    "FF0000;FF0000;FF0000;FF0000;FF0000;FF0000;FF0000;FF0000;FF0000,"
    "FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF,"
    "FFFFFF;FFFFFF;FFFFFF;00FF00;FFFFFF;0000FF;FFFFFF;FFFFFF;FFFFFF";

// The level play screen from its template with the controller, the home, pack and level-list screens,
// a small level catalogue and a fresh data directory.
class ResultDialogTest : public ::testing::Test {
protected:
    // The order matters: the resource root must be set before the play screen template is
    // instantiated, and gUIControl is set once the views are wired. The level table is filled last
    // and read back into levels.
    void SetUp() override {
        engine::Platform::Reset();
        ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));
        engine::EventSystem::Install(eng);
        Node* root = eng.SceneRoot();
        ctrl = root->CreateChild("UIControl")->AddComponent<UIControl>();
        ctrl->SetEnabled(false);  // no start-up: the test wires what it needs
        canvas = root->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
        ctrl->canvas = canvas;
        ctrl->uiHome = MakeView<UIHome>("UIHome");
        ctrl->uiMenu = MakeView<UIMenu>("UIMenu");
        ctrl->uiLevel = MakeView<UILevel>("UILevel");
        std::string error;
        Node* n = engine::Instantiate("Prefabs/UIGameLevel", canvas, &error);
        ASSERT_TRUE(n) << error;
        // The screen stays hidden until StartLevel shows it, so no level runs during the set-up.
        n->SetActive(false);
        screen = n->GetComponent<UIGameLevel>();
        ASSERT_TRUE(screen && screen->mBoard);
        ctrl->uiGameLevel = screen;
        if (auto skins = engine::Res().LoadAllSprites("Textures/Skin")) ctrl->mSkins = *skins.value;
        gUIControl = ctrl;

        auto* db = root->CreateChild("Levels")->AddComponent<LevelDatabaseConnection>();
        // The database file lives in the fixture's own temporary directory, so levels inserted by
        // one test do not reach the next.
        ASSERT_TRUE(db->OpenFile((data.path / "levels-test.db").string()));
        DataLevelManager::Instance()->Init(db);
        for (int id = 0; id < kLevelCount; ++id)
            DataLevelManager::Instance()->InsertLevelData(id, id % 2, 10, 3, 1000, kTypes, kValues, kColors);
        // Read back through the manager instead of being kept from the loop, so the tests play
        // what the database returns. StartLevel indexes this vector by level id, which relies on
        // the rows coming back in id order.
        levels = DataLevelManager::Instance()->GetAllLevelData();
        ASSERT_EQ(int(levels.size()), kLevelCount);
    }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while the
    // scene that holds the controller still exists. The resource root and the platform are
    // process-wide and are put back for the tests that follow.
    void TearDown() override {
        gUIControl = nullptr;
        engine::Res().SetRoot(engine::Resources::DefaultRoot());
        engine::Platform::Reset();
    }

    // Makes a bare full-canvas view without its template. The node is switched off before the
    // component is added, so the view starts hidden.
    template <class T>
    T* MakeView(const std::string& name) {
        Node* n = canvas->CreateChild(name);
        n->SetAnchors({0, 0}, {1, 1});
        n->SetActive(false);
        return n->AddComponent<T>();
    }

    void Frames(int n) { eng.RunFrames(n); }
    // Turns seconds into frames at 60 a second, rounded to the nearest: 6.5 s is 390 frames and
    // 0.9 s is 54.
    void Seconds(double s) { eng.RunFrames(int(std::lround(s * 60))); }
    // Long enough for any pop-up animation to end and a closed pop-up to be gone.
    void Settle() { Frames(40); }

    // Plays level `id` of the catalogue from the start: the screen is shown and the board settles.
    void StartLevel(int id) {
        // The level is selected on the controller first, then the screen is shown to play it. The
        // id is zero-based while the titles count from one, so id 11 appears as stage 12.
        ctrl->SetCurrentGameLevel(levels[id]);
        screen->Show(false);
        Frames(2);
        // Guides the screen opens at a level start (the how-to-play guide of the very first game, the
        // tip of a prop that opens) are dismissed as a player would.
        // A guide can open over another one, so every pop-up of the canvas goes.
        auto popups = [&] { return canvas->GetComponentsInChildren<UIFloatDialog>(); };
        // Waits until the board is at rest and no pop-up is left, closing whatever is open on each
        // frame. The limit of 400 frames, under 7 seconds, turns a board that never settles into a
        // failed check instead of a hang.
        for (int i = 0; i < 400 && (screen->GetBoardMoving() || !popups().empty()); ++i) {
            for (UIFloatDialog* v : popups()) v->Close(false);
            Frames(1);
        }
        // A fatal check in a helper leaves only the helper; the calling test carries on after it.
        ASSERT_FALSE(screen->GetBoardMoving());
        ASSERT_TRUE(Popups().empty());
    }
    // Wins the current level with `score`, as the play screen does at the end of its finish task.
    UILevelWin* Win(int score) {
        // The score is put on the board before GameWin, because the dialog, the stored stars and
        // the analytics events are all checked against it.
        screen->mBoard->mCurrentScore = score;
        screen->GameWin();
        Frames(1);  // the dialog fills itself in one frame after it opens
        return dynamic_cast<UILevelWin*>(ctrl->uiLevelWin.get());
    }
    // A brick reached the dead line on floor 0: the continue offer opens.
    UILevelContinue* Lose() {
        // The flag is set by hand because no brick really moves here. The offer exists as soon as
        // GameOver returns, so no frame is needed before the cast; the result is null if no offer
        // opened.
        screen->mGameOver = true;
        screen->GameOver(0);
        return dynamic_cast<UILevelContinue*>(ctrl->uiLevelContinue.get());
    }
    // Lets the continue offer run out into the lose dialog.
    UILevelLose* LoseDialog() {
        if (!Lose()) return nullptr;
        // The count reaches 0 about 5.8 s after the offer opens: 0.8 s of opening and pause, then
        // five seconds. 6.5 s leaves room for the lose dialog to open, but tests still call Settle
        // before they press its buttons, since early taps are ignored.
        Seconds(6.5);
        return dynamic_cast<UILevelLose*>(ctrl->uiLevelLose.get());
    }
    static void CompleteLevels(int from, int to) {
        // The range is half-open: CompleteLevels(0, 9) completes indices 0 to 8, nine levels. It
        // writes progress directly, without the play screen or the win dialog.
        for (int i = from; i < to; ++i) DataProgress::Instance()->CompleteGameLevel(0, i, 3, 500);
    }
    static void SetCoins(int coins) {
        auto* user = DataUser::Instance();
        // Takes away the whole balance before adding, so the result is exactly the given amount
        // whatever earlier steps earned or spent.
        user->ReduceUserCoins(user->GetUserData().coins);
        user->AddUserCoins(coins);
    }
    static int Coins() { return DataUser::Instance()->GetUserData().coins; }
    // Presses the button component directly, so it works even if something covers the button. Use
    // Tap where it matters whether input reaches the node.
    static void Click(Node* popup, const std::string& path) {
        Node* n = popup ? popup->Find(path) : nullptr;
        ASSERT_NE(n, nullptr) << path;
        auto* b = n->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    // A press and release through the event system at the node's centre, as a finger would.
    void Tap(Node* n) {
        ASSERT_NE(n, nullptr);
        const engine::Vec2 p = n->WorldRect().Center();
        eng.GetInput().InjectMouseButton(0, true, p);
        // The press and the release need a frame each, so that the event system sees them as two
        // separate changes.
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    static std::string TextAt(Node* root, const std::string& path) {
        Node* n = root ? root->Find(path) : nullptr;
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        // A missing node or text gives a readable marker with the path instead of null, so a
        // failed comparison prints what could not be found.
        return t ? t->GetText() : "<no text at " + path + ">";
    }
    static int LitCount(const std::vector<engine::Ref<Node>>& icons) {
        int n = 0;
        // A star counts as lit when its own node is active; empty references count as unlit.
        for (auto& s : icons) n += s && s->ActiveSelf();
        return n;
    }
    // Lists the pop-ups the play screen itself counts as open over it. Tests compare the whole
    // list, so an unexpected extra pop-up fails too, and an empty list stands for play going on.
    std::vector<std::string> Popups() const {
        std::vector<std::string> names;
        for (QZView* v : screen->LiveFloatSonDialogs()) names.push_back(v->ViewName());
        return names;
    }
    static int LevelState(int index) { return DataProgress::Instance()->GetDataGameLevel(0, index)->level_state; }

    // Declared before the engine, so it is constructed first and destroyed last: the data
    // directory object outlives the scene that holds the database connection.
    TempDataDir data;
    engine::Engine eng;
    // These three point at objects that belong to the scene of eng; the fixture does not delete
    // them.
    UIControl* ctrl = nullptr;
    Node* canvas = nullptr;
    UIGameLevel* screen = nullptr;
    std::vector<DataLevel> levels;
};

// ---------------------------------------------------------------- continue offer

TEST_F(ResultDialogTest, ContinueOfferCountsDownThenTheLoseDialogOpens) {
    StartLevel(3);
    UILevelContinue* offer = Lose();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(Popups(), std::vector<std::string>{"UILevelContinue"}) << "the offer pauses the play screen";

    std::vector<std::string> shown;
    std::vector<double> changedAt;
    const double start = eng.Time();
    // Samples the label on every frame and records it only when it changes, with the time since
    // the offer opened. The loop ends as soon as the lose dialog exists, so the offer is not read
    // after its turn is over; the 8 s limit stops a stuck count.
    for (int f = 0; f < 60 * 8 && !ctrl->uiLevelLose; ++f) {
        const std::string t = TextAt(offer->node(), "Box/Timer/Value");
        if (shown.empty() || shown.back() != t) {
            shown.push_back(t);
            changedAt.push_back(eng.Time() - start);
        }
        Frames(1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    // A fatal check, because the loop below indexes six entries. By its formula 4 is due at 1.8 s
    // and 0 at 5.8 s, each within 0.15 s.
    ASSERT_EQ(changedAt.size(), 6u);
    // The seconds go by once a second after the opening and the half-second pause.
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(changedAt[i], 0.5 + 0.3 + i * 1.0, 0.15) << "second " << i;
    ASSERT_TRUE(ctrl->uiLevelLose) << "the lose dialog follows the count-down";
    // The offer is still closing when the lose dialog opens, so the references are checked only
    // after it has had time to go.
    Settle();
    EXPECT_FALSE(ctrl->uiLevelContinue);
    EXPECT_EQ(Popups(), std::vector<std::string>{"UILevelLose"});
}

// The count-down must stand still while another pop-up covers the offer and carry on from the same
// place afterwards.
TEST_F(ResultDialogTest, NoVideoTipOverTheOfferHoldsTheCountDown) {
    engine::Platform::SetProfile(engine::PlatformProfile::Android);
    StartLevel(3);
    UILevelContinue* offer = Lose();
    ASSERT_NE(offer, nullptr);
    Seconds(1.6);  // shows 4
    Click(offer->node(), "Box/Watch");
    ASSERT_TRUE(ctrl->uiVideoUnavailable) << "no video is ready without the ad layer";
    const std::string held = TextAt(offer->node(), "Box/Timer/Value");
    const float fill = offer->mRingImage->FillAmount();
    // Ten seconds is longer than the whole count-down, so the lose dialog would have opened by now
    // if the offer kept counting under the tip.
    Seconds(10);
    EXPECT_EQ(TextAt(offer->node(), "Box/Timer/Value"), held);
    // The ring is compared as well as the number, because the number alone could hide up to a
    // second of progress.
    EXPECT_FLOAT_EQ(offer->mRingImage->FillAmount(), fill);
    EXPECT_FALSE(ctrl->uiLevelLose);

    ctrl->uiVideoUnavailable->Close(true);
    Settle();
    EXPECT_NE(TextAt(offer->node(), "Box/Timer/Value"), held) << "the count-down goes on";
    Seconds(6);
    EXPECT_TRUE(ctrl->uiLevelLose);
}

// ---------------------------------------------------------------- lose dialog

TEST_F(ResultDialogTest, LoseDialogShowsTheStageAndRetryStartsAgain) {
    StartLevel(11);
    screen->mBoard->mCurrentScore = 420;  // 420 of 1000: one star
    UILevelLose* lose = LoseDialog();
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ(TextAt(lose->node(), "Box/Ribbon/Title"), "Stage  12  Failed");
    EXPECT_EQ(TextAt(lose->node(), "Box/Score/Value"), "420");
    EXPECT_EQ(LitCount(lose->stars), 1);

    // While it is open the play screen underneath takes no taps.
    Settle();
    // Goes through the event system on purpose: a direct Click would reach the pause button
    // whatever lies over it.
    Tap(screen->node()->Find("Hud/PauseBtn"));
    EXPECT_FALSE(ctrl->uiPause);

    Click(lose->node(), "Box/Retry");
    Click(lose->node(), "Box/Retry");  // a second tap on a leaving dialog does nothing more
    // Retry first marks the running game as finished. The flag falls again once the level has
    // restarted, which is why it is checked both before and after Settle.
    EXPECT_TRUE(screen->mFinishedGame);
    Settle();
    EXPECT_FALSE(ctrl->uiLevelLose);
    EXPECT_FALSE(screen->mFinishedGame) << "the level started again";
    EXPECT_EQ(screen->mBoard->GetLevelScore(), 0);
    EXPECT_TRUE(Popups().empty());
    int retries = 0;
    // The comparisons bind before the &&, so each matching event adds one. The value is the stage
    // number as text, \"12\" for id 11.
    for (auto& [k, v] : AnalyticsManager::Instance()->sentEvents) retries += k == "LevelModeGameRetry" && v == "12";
    EXPECT_EQ(retries, 1);
}

TEST_F(ResultDialogTest, EarlyTapsOnTheLoseDialogAreIgnored) {
    StartLevel(3);
    ASSERT_TRUE(Lose());
    // Run until the lose dialog has just been created, then tap before it has appeared.
    for (int f = 0; f < 60 * 8 && !ctrl->uiLevelLose; ++f) Frames(1);
    auto* lose = dynamic_cast<UILevelLose*>(ctrl->uiLevelLose.get());
    ASSERT_NE(lose, nullptr);
    // Both presses come before another frame runs, so the dialog has not appeared yet. It must
    // still be there after Settle, and only then does the same Home button work.
    Click(lose->node(), "Box/Retry");
    Click(lose->node(), "Box/Home");
    EXPECT_FALSE(screen->mFinishedGame);
    Settle();
    EXPECT_TRUE(ctrl->uiLevelLose);

    Click(lose->node(), "Box/Home");
    Settle();
    EXPECT_FALSE(ctrl->uiLevelLose);
    EXPECT_TRUE(ctrl->uiLevel->IsShow()) << "back to the level list";
    EXPECT_FALSE(screen->IsShow());
    EXPECT_EQ(screen->mBoard->mBrickParent->ChildCount(), 0u) << "the board was cleared";
}

// Paying to continue: the exact price is enough, one coin fewer opens the no-coins tip and keeps both
// pop-ups up.
TEST_F(ResultDialogTest, PaidContinueNeedsTheWholePrice) {
    struct Case {
        // The two amounts sit on either side of the price of 100. Both cases run in one fixture,
        // so each starts the level and sets the coins anew.
        int coins;
        bool resumes;
    } cases[] = {{100, true}, {99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        StartLevel(3);
        SetCoins(c.coins);
        UILevelLose* lose = LoseDialog();
        ASSERT_NE(lose, nullptr);
        Settle();
        Click(lose->node(), "Box/Continue");
        ASSERT_TRUE(ctrl->uiPayConfirm);
        EXPECT_EQ(TextAt(ctrl->uiPayConfirm->node(), "Box/Desc"), "Continue The Challenge!");
        EXPECT_EQ(TextAt(ctrl->uiPayConfirm->node(), "Box/Price/Value"), "100");
        Settle();
        Click(ctrl->uiPayConfirm->node(), "Box/Pay");
        Settle();
        if (c.resumes) {
            EXPECT_EQ(Coins(), 0);
            EXPECT_FALSE(ctrl->uiLevelLose);
            EXPECT_FALSE(screen->mGameOver);
            EXPECT_FALSE(screen->mFinishedGame);
            EXPECT_TRUE(Popups().empty()) << "play resumes";
            // The coin counter on the play screen must follow the payment, not only the stored
            // balance.
            EXPECT_EQ(TextAt(screen->node(), "Hud/Coins/Value"), "0");
        } else {
            EXPECT_EQ(Coins(), 99);
            EXPECT_TRUE(ctrl->uiPayConfirm);
            EXPECT_TRUE(ctrl->uiNoStars);
            EXPECT_TRUE(ctrl->uiLevelLose);
        }
        // Leave for the next case.
        if (ctrl->uiNoStars) ctrl->uiNoStars->Close(false);
        // The pop-ups are closed from the top down, each only if it is still there, since the paid
        // case has already closed them all. GameGiveUp then ends the level so that the next
        // StartLevel begins afresh.
        if (ctrl->uiPayConfirm) ctrl->uiPayConfirm->Close(false);
        if (ctrl->uiLevelLose) ctrl->uiLevelLose->Close(false);
        screen->GameGiveUp();
        Settle();
    }
}

TEST_F(ResultDialogTest, CancelledSkipLeavesTheLevelPlayableThenAPaidContinueResumes) {
    StartLevel(3);
    SetCoins(300);
    UILevelLose* lose = LoseDialog();
    ASSERT_NE(lose, nullptr);
    Settle();
    Click(lose->node(), "Box/Skip");
    ASSERT_TRUE(ctrl->uiPayConfirm);
    EXPECT_EQ(TextAt(ctrl->uiPayConfirm->node(), "Box/Desc"), "Skip This Level!");
    Settle();
    Click(ctrl->uiPayConfirm->node(), "Box/Close");
    Settle();
    // Closing the confirmation must leave the lose dialog below it open and usable: the same lose
    // pointer is pressed again further down.
    EXPECT_FALSE(ctrl->uiPayConfirm);
    EXPECT_FALSE(screen->mFinishedGame);
    EXPECT_EQ(ctrl->mGameLevelId, 3);
    EXPECT_EQ(Coins(), 300);

    Click(lose->node(), "Box/Continue");
    Settle();
    Click(ctrl->uiPayConfirm->node(), "Box/Pay");
    Settle();
    // Only the continue is charged: 300 less 100 leaves 200, and the cancelled skip cost nothing.
    EXPECT_EQ(Coins(), 200);
    EXPECT_TRUE(Popups().empty());
    EXPECT_FALSE(screen->mGameOver);
}

TEST_F(ResultDialogTest, SkipStartsTheNextLevelOnTheSameScreenForCoins) {
    StartLevel(3);
    SetCoins(150);
    // The score is set before the loss so that the skip has a result to record: 700 of 1000 is
    // worth two stars, which gives the row (3, 700, 2) checked below.
    screen->mBoard->mCurrentScore = 700;
    UILevelLose* lose = LoseDialog();
    ASSERT_NE(lose, nullptr);
    Settle();
    Click(lose->node(), "Box/Skip");
    Settle();
    Click(ctrl->uiPayConfirm->node(), "Box/Pay");
    Settle();
    // The skip costs the same 100 as a continue: 150 less 100 leaves 50.
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(ctrl->mGameLevelId, 4) << "the next level is selected";
    EXPECT_FALSE(ctrl->uiLevelLose);
    EXPECT_TRUE(screen->IsShow()) << "and played on the same screen";
    EXPECT_FALSE(screen->mFinishedGame);
    EXPECT_EQ(TextAt(screen->node(), "Hud/Stage"), "Stage 5");
    // Level states are ordered, so anything below isFinish means the level has not been completed.
    EXPECT_LT(LevelState(3), Define::isFinish) << "a skip does not complete the level";
    EXPECT_EQ(LevelState(4), Define::unLock) << "the level paid for is open even if the player leaves it";
    auto rows = DataLevelManager::Instance()->GetAllLevelAchievementData();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], DataLevelAchievement(3, 700, 2));
    int skips = 0;
    for (auto& [k, v] : AnalyticsManager::Instance()->sentEvents) skips += k == "LevelModeGameSkipLevel";
    EXPECT_EQ(skips, 1);
}

// The confirmation still opens and Pay is still pressed; the missing next level shows only in the
// result, with all 500 coins kept and the home screen shown.
TEST_F(ResultDialogTest, SkippingTheLastLevelGoesHomeWithoutCharge) {
    StartLevel(kLevelCount - 1);
    SetCoins(500);
    UILevelLose* lose = LoseDialog();
    ASSERT_NE(lose, nullptr);
    Settle();
    Click(lose->node(), "Box/Skip");
    Settle();
    Click(ctrl->uiPayConfirm->node(), "Box/Pay");
    Settle();
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(ctrl->mGameLevelId, kLevelCount - 1) << "nothing after the last level";
    EXPECT_TRUE(ctrl->uiHome->IsShow());
    EXPECT_FALSE(screen->IsShow());
    EXPECT_FALSE(ctrl->uiLevelLose);
    EXPECT_EQ(screen->mBoard->mBrickParent->ChildCount(), 0u);
}

// ---------------------------------------------------------------- win dialog

// Stars animated for the score, stars stored by the board, and the score counting up.
TEST_F(ResultDialogTest, WinDialogStarsFollowTheScore) {
    struct Case {
        // The dialog and the store disagree at the low end: 300 of 1000 lights no star in the
        // dialog but stores one, while 334 gives one in both. A score above 1000 still gives
        // three.
        int score, animated, stored;
    } cases[] = {{950, 2, 2}, {1000, 3, 3}, {1500, 3, 3}, {300, 0, 1}, {334, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        StartLevel(11);
        UILevelWin* win = Win(c.score);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(TextAt(win->node(), "Box/Ribbon/Title"), "Stage  12  Completed");
        // Long enough for the stars, the counting score and the entry of the Next button to
        // finish, so that final values are compared.
        Seconds(3);
        int shown = 0;
        for (auto& a : win->mStarAnimations) shown += a->node()->ActiveSelf();
        EXPECT_EQ(shown, c.animated);
        EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 11)->level_star, std::max(c.stored, 0));
        EXPECT_EQ(TextAt(win->node(), "Box/Score/Value"), std::to_string(c.score));
        EXPECT_FLOAT_EQ(win->node()->Find("Box/Next")->LocalScale().x, 1.f) << "Next has come in";

        auto& keyed = AnalyticsManager::Instance()->sentKeyedEvents;
        // The events pile up over the cases, so the newest two are read from the end: first the
        // score, then the stars. The key is the stage number padded to four digits, so id 11 gives
        // \"0012\".
        ASSERT_GE(keyed.size(), 2u);
        EXPECT_EQ(keyed[keyed.size() - 2].eventName, "GameWinScore");
        EXPECT_EQ(keyed[keyed.size() - 2].key, "0012");
        EXPECT_EQ(keyed[keyed.size() - 2].value, std::to_string(c.score));
        EXPECT_EQ(keyed.back().eventName, "GameWinStar");
        EXPECT_EQ(keyed.back().value, std::to_string(c.stored));

        win->Close(false);
        // Ends the level before its progress entry is reset, so the next case starts it as an
        // unlocked level with no stars and no score.
        screen->GameGiveUp();
        // The best score of the first case must not hide the stars of the next ones.
        DataProgress::Instance()->mDataGameModes[0].mode_levels[11] = DataGameLevel(0, 11, Define::unLock, 0, 0);
        Settle();
    }
}

TEST_F(ResultDialogTest, NextLeadsToTheLevelListAndTheNextPreview) {
    StartLevel(0);
    UILevelWin* win = Win(800);
    ASSERT_NE(win, nullptr);
    Seconds(1.0);
    // Pressed 1.0 s after the win, too early to count. The second press comes at about 2.0 s, past
    // the 1.5 s mark.
    Click(win->node(), "Box/Next");
    EXPECT_TRUE(ctrl->uiLevelWin) << "not ready before 1.5 s";
    Seconds(1.0);
    Click(win->node(), "Box/Next");
    EXPECT_TRUE(screen->mFinishedGame);
    EXPECT_TRUE(ctrl->uiLevel->tipToJumpToGame) << "a first win leads on to the next level";
    Settle();
    EXPECT_FALSE(ctrl->uiLevelWin);
    EXPECT_TRUE(ctrl->uiLevel->IsShow());
    EXPECT_FALSE(screen->IsShow());
    EXPECT_EQ(screen->mBoard->mBrickParent->ChildCount(), 0u);

    // Called directly instead of waiting for the level list to open the preview itself. It must
    // select id 1, the level after the one just won, which has no stars yet.
    ctrl->ShowTipGameLevelAuto();
    auto* preview = ctrl->uiTipGameLevel.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(ctrl->mGameLevelId, 1);
    EXPECT_EQ(TextAt(preview->node(), "Box/Ribbon/Title"), "Stage  2");
    EXPECT_EQ(LitCount(preview->stars), 0);
    Settle();
    Click(preview->node(), "Box/Play");
    Settle();
    EXPECT_FALSE(ctrl->uiTipGameLevel);
    EXPECT_TRUE(screen->IsShow()) << "the next level is played";
    EXPECT_EQ(TextAt(screen->node(), "Hud/Stage"), "Stage 2");
}

// The pack's block rewards: 10 and 20 levels of a block pay once, on the win that reaches them.
TEST_F(ResultDialogTest, BlockRewardsArePaidOnceWhenReached) {
    auto* props = DataProps::Instance();
    auto* themes = DataTheme::Instance();
    const DataLevelGift& block0 = DataConfig::Instance()->GetlevelGift(0, 0);
    // The reward types come from the configuration, and the numbers below depend on them, so a
    // changed configuration stops the test here. The same codes index the icon arrays: 5 for the
    // skin and 0 for the coins.
    ASSERT_EQ(block0.mTypeHalf, 5) << "block 0 pays a skin at 10 and coins at 20";
    ASSERT_EQ(block0.mTypeFull, 0);
    SetCoins(0);

    // The 10th level: the half reward (a skin) is paid, the bar grows to 10 / 20.
    CompleteLevels(0, 9);
    StartLevel(9);
    UILevelWin* win = Win(900);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->relativeFinishLevel, 10);
    // The bar gains 22.5 per finished level: nine levels give 202.5, ten give 225, nineteen 427.5
    // and twenty 450.
    EXPECT_NEAR(win->mProcess->Size().x, 202.5f, 0.01f) << "the bar starts one level back";
    // The reward is paid as the dialog opens, before its animation has run, so leaving early does
    // not lose it.
    EXPECT_EQ(themes->GetDataThemeState(block0.mValueHalf), DataTheme::Owned);
    EXPECT_EQ(TextAt(win->node(), "Box/Rewards/Bar/HalfText"), "X1");
    EXPECT_EQ(TextAt(win->node(), "Box/Rewards/Bar/FullText"), "X" + std::to_string(block0.mValueFull));
    Seconds(3);
    EXPECT_NEAR(win->mProcess->Size().x, 225.f, 0.01f);
    EXPECT_TRUE(win->mHalfReward->ActiveSelf());
    EXPECT_TRUE(win->mHalfRewardGameObject[5]->ActiveSelf()) << "the skin icon";
    EXPECT_EQ(win->mOpenSkinImgs->sprite, ctrl->mSkins[block0.mValueHalf]);
    EXPECT_FLOAT_EQ(win->mWatchAd->node()->LocalScale().x, 0.f) << "a skin is announced, not doubled";
    if (ctrl->uiNewSkin) ctrl->uiNewSkin->Close(false);
    win->Close(false);
    screen->GameGiveUp();
    Settle();

    // Replaying it right after pays nothing and shows the bar at 225.
    themes->SetDataTheme(block0.mValueHalf, DataTheme::Locked);
    StartLevel(9);
    win = Win(950);
    ASSERT_NE(win, nullptr);
    Seconds(3);
    EXPECT_NEAR(win->mProcess->Size().x, 225.f, 0.01f);
    // The skin was locked again by hand before this replay, so a second payment would show up as
    // Owned.
    EXPECT_EQ(themes->GetDataThemeState(block0.mValueHalf), DataTheme::Locked);
    EXPECT_TRUE(win->mHalfReward->ActiveSelf());
    EXPECT_FLOAT_EQ(win->mWatchAd->node()->LocalScale().x, 0.f) << "nothing reached, nothing to double";
    win->Close(false);
    screen->GameGiveUp();
    Settle();

    // The 20th level: block 0's full reward (coins), not block 1's; the bar grows from 427.5 to 450.
    CompleteLevels(10, 19);
    // Taken before the win, to show later that the reward changed the coins and left this prop
    // alone.
    const int cutValues = props->GetBrickCutValue();
    StartLevel(19);
    win = Win(900);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->relativeFinishLevel, 20);
    // The balance was set to 0 at the start and neither the skin nor the replay paid coins, so it
    // must equal the full reward exactly.
    EXPECT_EQ(Coins(), block0.mValueFull);
    EXPECT_EQ(props->GetBrickCutValue(), cutValues);
    EXPECT_NEAR(win->mProcess->Size().x, 427.5f, 0.01f);
    EXPECT_TRUE(win->mHalfReward->ActiveSelf());
    // The full reward icon lights up only when the bar reaches it, while the half reward icon is
    // lit from the start.
    EXPECT_FALSE(win->mFullReward->ActiveSelf());
    Seconds(3);
    EXPECT_NEAR(win->mProcess->Size().x, 450.f, 0.01f);
    EXPECT_TRUE(win->mFullReward->ActiveSelf());
    EXPECT_TRUE(win->mFullRewardGameObject[0]->ActiveSelf()) << "the coin icon";
    EXPECT_FLOAT_EQ(win->mWatchAd->node()->LocalScale().x, 1.f) << "the double-reward button comes in";
    EXPECT_FALSE(win->mLockWatch->ActiveSelf());
}

// A first win beyond a gap in the pack (a skipped level) does not lengthen the leading run, so it must
// not pay the reward of the run's length again.
TEST_F(ResultDialogTest, FirstWinAfterASkippedLevelPaysNothingAgain) {
    CompleteLevels(0, 10);  // the half reward of block 0 was paid with the 10th
    // Index 10 stays open, so the leading run is 0 to 9. Winning index 12 below is a first win,
    // yet the run still counts 10.
    DataProgress::Instance()->CompleteGameLevel(0, 11, 3, 500);
    StartLevel(12);  // level 11 (index 10) was skipped
    ASSERT_TRUE(screen->isFirstPlayThisLevel);
    UILevelWin* win = Win(900);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->relativeFinishLevel, 10);
    // The levels were completed directly in the progress data, so the skin is still locked here; a
    // reward paid again for the run of 10 would turn it to Owned.
    EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(DataConfig::Instance()->GetlevelGift(0, 0).mValueHalf),
              DataTheme::Locked);
    Seconds(3);
    EXPECT_NEAR(win->mProcess->Size().x, 225.f, 0.01f);
    EXPECT_FLOAT_EQ(win->mWatchAd->node()->LocalScale().x, 0.f);
}

// ---------------------------------------------------------------- preview

TEST_F(ResultDialogTest, PreviewShowsTheLevelsGridRowZeroAtTheBottom) {
    ctrl->uiLevel->Show(false);
    Frames(2);
    // Id 107 is not in the small catalogue, so the grid, the two stars and the colours can only
    // come from these arguments.
    ctrl->ShowTipGameLevelManual(107, 2, kTypes, 1, kColors);
    auto* preview = ctrl->uiTipGameLevel.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(TextAt(preview->node(), "Box/Ribbon/Title"), "Stage  108");
    EXPECT_EQ(LitCount(preview->stars), 2);
    Settle();

    Node* cells = preview->UIBrickParent.get();
    // Three rows of nine cells; empty cells get a node too. The child index is row times 9 plus
    // column, so row 2, column 3 is child 21.
    ASSERT_EQ(cells->ChildCount(), 27u);
    const std::vector<std::vector<int>> types = {{1, 1, 1, 1, 1, 1, 1, 1, 1},
                                                 {0, 2, 0, 0, 3, 0, 0, 8, 0},
                                                 {0, 0, 0, 15, 0, -1, 0, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c) {
            auto* item = cells->Child(size_t(r * 9 + c))->GetComponent<UIReviewItem>();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->mType, types[r][c]);
            EXPECT_EQ(item->node()->Name(), UIReviewItem::TemplateName(types[r][c]));
        }
    auto cell = [&](int r, int c) { return cells->Child(size_t(r * 9 + c))->WorldRect().Center(); };
    // World y grows upwards, so a smaller y is lower on the screen.
    EXPECT_LT(cell(0, 0).y, cell(1, 0).y) << "row 0 comes in first, at the bottom";
    EXPECT_LT(cell(0, 0).x, cell(0, 8).x);
    EXPECT_NEAR(cell(0, 0).y, cell(0, 8).y, 0.01f);
    // Colourful level: bricks take the grid's colours, items keep their pictures.
    auto face = [&](int r, int c) { return cells->Child(size_t(r * 9 + c))->GetComponent<UIReviewItem>()->mFace->color; };
    EXPECT_EQ(face(0, 4).A8(), 255);
    EXPECT_EQ(face(0, 4), engine::Color::FromBytes(255, 0, 0, 255));
    EXPECT_EQ(face(2, 3), engine::Color::FromBytes(0, 255, 0, 255));
    EXPECT_EQ(face(2, 5), engine::Color::FromBytes(0, 0, 255, 255));
    EXPECT_EQ(face(1, 1), engine::Color::White()) << "an item is not tinted";
    EXPECT_TRUE(preview->mScroll->vertical);
}

TEST_F(ResultDialogTest, PreviewCellTemplatesFollowTheTypeCodes) {
    struct Case {
        // For the codes listed, 1 uses brick template 0, negative codes use their absolute value,
        // and 15 and 18 use the code less 10. Codes 0, 4, 19 and -5 have no picture of their own
        // and fall back to the empty cell.
        int type;
        const char* name;
        bool brick;
    } cases[] = {{1, "Review_NewBrick0", true},       {-1, "Review_NewBrick1", true},
                 {-4, "Review_NewBrick4", true},      {15, "Review_NewBrick5", true},
                 {18, "Review_NewBrick8", true},      {2, "Review_NewAddBall", false},
                 {3, "Review_NewAddCoin", false},     {5, "Review_NewDoubleLife", false},
                 {6, "Review_NewFaker", false},       {14, "Review_NewFaker", false},
                 {7, "Review_NewShuffle", false},     {8, "Review_NewRowlaser", false},
                 {11, "Review_NewRowlaser", false},   {12, "Review_NewColumnLaser", false},
                 {13, "Review_NewCrossLaser", false}, {0, "Review_NewBrickEmpty", false},
                 {4, "Review_NewBrickEmpty", false},  {19, "Review_NewBrickEmpty", false},
                 {-5, "Review_NewBrickEmpty", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        UIReviewItem* item = UIReviewItem::Create(canvas, c.type);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->node()->Name(), c.name);
        EXPECT_EQ(item->mType, c.type);
        EXPECT_EQ(UIReviewItem::IsBrickCode(c.type), c.brick);
        const engine::Color before = item->mFace->color;
        item->InitColor(1, "12AB34");
        // One comparison serves both kinds: the colour must match for a brick and must not match
        // for anything else.
        EXPECT_EQ(item->mFace->color == engine::Color::FromBytes(0x12, 0xAB, 0x34, 255), c.brick);
        if (!c.brick) EXPECT_EQ(item->mFace->color, before);
        item->mFace->color = before;
        item->InitColor(0, "12AB34");  // not a colourful level
        // Two ways to keep the old colour: the flag is 0, or the text cannot be read as a colour.
        // The face was set back to its first colour above, so either call changing it would show.
        item->InitColor(1, "not a colour");
        EXPECT_EQ(item->mFace->color, before);
        Node::Destroy(item->node());
    }
}

// Pictures for a person to look at: written only when PELLORIA_SHOT_DIR names a folder.
TEST_F(ResultDialogTest, Screenshots) {
    const char* dir = std::getenv("PELLORIA_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "PELLORIA_SHOT_DIR not set";
    auto renderer = engine::Renderer::CreateOffscreen(720, 1280);
    ASSERT_NE(renderer, nullptr);
    renderer->Attach(eng);
    auto shot = [&](const std::string& file) {
        std::string error;
        // A failed picture is reported without ending the test, so the remaining ones are still
        // written.
        EXPECT_TRUE(renderer->Screenshot(std::string(dir) + "/" + file, &error)) << error;
    };
    // Completes the first 19 levels, so the win on index 19 reaches the 20th and the pictures show
    // a reward being paid.
    CompleteLevels(0, 19);
    StartLevel(19);
    Win(2350);
    Seconds(0.9);
    shot("result_win_animating.png");
    Seconds(3);
    shot("result_win.png");
    ctrl->uiLevelWin->Close(false);
    screen->GameGiveUp();
    Settle();

    StartLevel(4);
    screen->mBoard->mCurrentScore = 640;
    ASSERT_TRUE(Lose());
    // At 2.2 s the offer is fully open and the count has moved on to 4, which appears at about 1.8
    // s.
    Seconds(2.2);
    shot("result_continue.png");
    Seconds(5);
    shot("result_lose.png");
    ctrl->uiLevelLose->Close(false);
    screen->GameGiveUp();
    Settle();

    screen->node()->SetActive(false);
    ctrl->uiLevel->Show(false);
    // The level list was made as a bare view without its template, so it gets a background image
    // here for the preview to lie over.
    canvas->Find("UILevel")->AddComponent<engine::Image>()->sprite =
        engine::Res().LoadSprite("Textures/UI/bg_screen").value;
    Frames(2);
    // A real level of the catalogue texts.
    auto lines = DataCsvReader::Instance()->ReadResourceLevelToString("LevelBrickType");
    // Guards the use of entry 12 below; the texts are read from the resources, not from the test
    // catalogue.
    ASSERT_TRUE(lines && lines->size() > 12);
    ctrl->ShowTipGameLevelManual(12, 2, (*lines)[12], 0, "");
    Settle();
    shot("result_preview.png");
}

// The cross-promotion icon of the options, pause, win and lose pop-ups asks for a campaign when its
// pop-up has appeared (the pop-up calls it), once, and never by itself before.
TEST_F(ResultDialogTest, EachPopupShowsItsGiftIconOnceItHasAppeared) {
    StartLevel(3);
    std::vector<int64_t> asked;  // frames at which an icon asked whether self-promotion is on
    AdSdk::Instance()->SetCheckShowSelfAd([&] {
        asked.push_back(eng.FrameCount());
        // Answering no keeps a campaign from being shown, while the question itself is still
        // counted.
        return false;
    });
    struct Case {
        const char* name;
        std::function<UIFloatDialog*()> open;
    };
    const std::vector<Case> cases = {
        {"options", [&] { ctrl->ShowOption(); return ctrl->uiOption.get(); }},
        {"pause", [&] { ctrl->ShowPause(); return ctrl->uiPause.get(); }},
        {"win", [&] {
             screen->mBoard->mCurrentScore = 500;
             screen->GameWin();
             return ctrl->uiLevelWin.get();
         }},
        {"lose", [&] { ctrl->ShowLevelLose(); return ctrl->uiLevelLose.get(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector is shared by all cases, so it is emptied before each pop-up opens; an early
        // question would then be counted as an extra entry.
        asked.clear();
        UIFloatDialog* popup = c.open();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->node()->GetComponentInChildren<UIGiftIcon>()) << "the layout holds an icon";
        int64_t appeared = -1;
        // The extra handler is added to a copy of the pop-up's callback, which is then set back,
        // so handlers already registered keep running.
        Callback<> cb = popup->GetAfterShowCallback();
        cb += [&] { appeared = eng.FrameCount(); };
        popup->SetAfterShowCallback(cb);
        Seconds(3);
        ASSERT_NE(appeared, -1);
        // Once, in the frame after the appearing ended (the pop-up's AfterShow).
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], appeared + 1);
        popup->Close(false);
        Settle();
    }
    // Takes the hook off again; its lambda refers to the local vector asked.
    AdSdk::Instance()->SetCheckShowSelfAd(nullptr);
}

}  // namespace
