#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "TempDataDir.h"
#include "data/DataLevelManager.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "data/LevelDatabase.h"
#include "data/LevelValidation.h"
#include "engine/Resources.h"
#include "engine/CanvasScaler.h"
#include "engine/Engine.h"
#include "engine/Template.h"
#include "menus/UIHome.h"
#include "menus/UILoadingScene.h"
#include "menus/UIMenu.h"
#include "menus/UITipGetGift.h"
#include "play/level/UITipGameLevel.h"
#include "services/ads/AdSdk.h"
#include "shell/CurrentTopDialog.h"
#include "shell/Messenger.h"
#include "shell/UIControl.h"

using engine::Node;

namespace {

// The shipped main scene on a fresh data directory.
class ControllerTest : public ::testing::Test {
protected:
    void TearDown() override { engine::CanvasScaler::SetScreenSize({720, 1280}); }

    UIControl* LoadScene() {
        Node* root = engine::Instantiate("Scenes/Main", eng.SceneRoot());
        EXPECT_NE(root, nullptr);
        return root ? root->GetComponent<UIControl>() : nullptr;
    }
    // Runs frames until start-up has finished; the frames it took.
    int RunStartUp(UIControl* ctl) {
        int frames = 0;
        while (!ctl->StartUpFinished() && frames < 100) eng.RunFrames(1), ++frames;
        return frames;
    }
    int Coins() { return DataUser::Instance()->GetUserData().coins; }
    std::vector<UITipGetGift*> GiftPopups(UIControl* ctl) {
        return ctl->canvas->GetComponentsInChildren<UITipGetGift>();
    }

    TempDataDir dir;
    engine::Engine eng;
};

TEST_F(ControllerTest, CanvasMatchesWidthUpTo9By16AndHeightBeyond) {
    struct Case {
        engine::Vec2 screen;
        float match;
    };
    for (const Case& c : {Case{{1080, 1920}, 0.f}, Case{{1080, 2340}, 0.f}, Case{{1536, 2048}, 1.f},
                          Case{{720, 1280}, 0.f}, Case{{1200, 1920}, 1.f}}) {
        engine::CanvasScaler::SetScreenSize(c.screen);
        UIControl* ctl = LoadScene();
        ASSERT_TRUE(ctl && ctl->canvasScaler);
        EXPECT_FLOAT_EQ(ctl->canvasScaler->matchWidthOrHeight, c.match) << c.screen.x << " x " << c.screen.y;
        Node::Destroy(ctl->node());
        eng.RunFrames(1);
    }
}

TEST_F(ControllerTest, StartUpTakesOneFramePerStepAndHandsOverToHome) {
    UIControl* ctl = LoadScene();
    ASSERT_TRUE(ctl);
    // The progress after each frame. The first frame also runs step 0 (its wait ends after that frame's
    // updates); then one step per frame, except that step 6 waits for the level list to build itself.
    std::vector<int> progress;
    for (int frame = 0; frame < 100 && !ctl->StartUpFinished(); ++frame) {
        eng.RunFrames(1);
        progress.push_back(ctl->mLoadingProgress);
    }
    std::vector<std::pair<int, int>> runs;  // value, frames it lasted
    for (int v : progress) {
        if (runs.empty() || runs.back().first != v) runs.push_back({v, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 10u) << ::testing::PrintToString(progress);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, int(i + 1) * 10);
        if (runs[i].first != 50 && runs[i].first != 100) EXPECT_EQ(runs[i].second, 1) << runs[i].first;
    }
    EXPECT_EQ(runs.back().second, 2) << "the last step counts the launch a frame after 100";
    EXPECT_EQ(gUIControl.get(), ctl);
    EXPECT_EQ(ctl->mPacksName[0], "SIMPLE");
    EXPECT_EQ(ctl->mPacksName[9], "MASTER");
    ASSERT_EQ(ctl->mSkins.size(), 39u);
    EXPECT_EQ(ctl->mSkins[10]->path, "Textures/Skin/skin_10");
    EXPECT_EQ(DataStatistics::Instance()->dataSave.apptimes, 1);
    EXPECT_EQ(AdSdk::BANNER_POSITION, AdBannerPosition::Top);
    EXPECT_FALSE(ctl->uiMenu->IsShow());

    // The loading screen has not run ahead of the progress, and hands over at 100.
    EXPECT_LE(ctl->uiLoadingScene->mProgress, 100);
    EXPECT_FALSE(ctl->uiHome->IsShow());
    for (int i = 0; i < 200 && !ctl->uiHome->IsShow(); ++i) eng.RunFrames(1);
    EXPECT_EQ(ctl->uiLoadingScene->mProgress, 100);
    ASSERT_TRUE(ctl->uiHome->IsShow());
    EXPECT_EQ(CurrentTopDialog::Instance()->GetCurrentTopDialog(), ctl->uiHome.get());
    eng.RunFrames(2);
    EXPECT_FALSE(ctl->uiLoadingScene->node()->ActiveSelf());
    // Once home has appeared, the banner is asked for.
    for (int i = 0; i < 60 && !AdSdk::Instance()->showBanner; ++i) eng.RunFrames(1);
    EXPECT_TRUE(AdSdk::Instance()->showBanner);
}

class MuteTest : public ControllerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MuteTest, AdsStartMutedOnlyWhenSoundIsOff) {
    const bool sound = GetParam();
    DataSetting::Instance()->SetGameSound(sound);
    UIControl* ctl = LoadScene();
    ASSERT_TRUE(ctl);
    RunStartUp(ctl);
    EXPECT_EQ(AdSdk::Instance()->mute, !sound);
}
INSTANTIATE_TEST_SUITE_P(Sound, MuteTest, ::testing::Bool());

// Playable grids of one row that tell the levels apart (the digits of the id in the type grid).
std::string T(int id) {
    return "1;1;1;1;1;1;" + std::to_string(id / 100 % 10) + ";" + std::to_string(id / 10 % 10) + ";" +
           std::to_string(id % 10);
}
std::string V(int id) { return std::to_string(id) + ";1;1;1;1;1;1;1;1"; }
std::string C(int id) { return "C" + std::to_string(id) + ";a;a;a;a;a;a;a;a"; }

// Writes levels 0..count-1 into a database of its own and hands it to the level store.
void FillLevels(LevelDatabaseConnection& db, const std::string& file, int count) {
    ASSERT_TRUE(db.OpenFile(file));
    DataLevelManager::Instance()->Init(&db);
    db.Db().Execute("BEGIN");
    for (int id = 0; id < count; ++id)
        DataLevelManager::Instance()->InsertLevelData(id, id % 2, 10 + id, 20 + id, 1000 + id, T(id), V(id), C(id));
    db.Db().Execute("COMMIT");
}

TEST_F(ControllerTest, NextLevelCrossesPacksAndStopsAtTheEnd) {
    UIControl* ctl = LoadScene();
    ASSERT_TRUE(ctl);
    auto* db = eng.SceneRoot()->CreateChild("TestLevels")->AddComponent<LevelDatabaseConnection>();
    FillLevels(*db, (dir.path / "test-levels.db").string(), 401);
    auto all = DataLevelManager::Instance()->GetAllLevelData();
    ASSERT_EQ(all.size(), 401u);

    ctl->SetCurrentGameLevel(all[399]);
    EXPECT_EQ(ctl->mGameModeId, 3);
    EXPECT_EQ(ctl->mGameLevelId, 99);
    EXPECT_FALSE(ctl->CanNextLevel());
    ASSERT_TRUE(ctl->SetNextGameLevel());
    EXPECT_EQ(ctl->mGameModeId, 4);
    EXPECT_EQ(ctl->mGameLevelId, 0);
    EXPECT_TRUE(ctl->CanNextLevel());
    EXPECT_EQ(ctl->mGameColorful, 0);
    EXPECT_EQ(ctl->mGameMaxValue, 410);
    EXPECT_EQ(ctl->mGameLevelBallCount, 420);
    EXPECT_EQ(ctl->mGameLevelTargetScore, 1400);
    EXPECT_EQ(ctl->mGameLevelBrickType, T(400));
    EXPECT_EQ(ctl->mGameLevelBrickValue, V(400));
    EXPECT_EQ(ctl->mGameLevelColorHex, C(400));

    // Index 401 is past the end: nothing changes.
    EXPECT_FALSE(ctl->SetNextGameLevel());
    EXPECT_EQ(ctl->mGameModeId, 4);
    EXPECT_EQ(ctl->mGameLevelId, 0);
    EXPECT_EQ(ctl->mGameLevelBrickType, T(400));

    // With a level tip open, the automatic tip neither opens nor moves the selection on.
    ctl->SetCurrentGameLevel(all[10]);
    Node* tipNode = ctl->canvas->CreateChild("OpenTip");
    ctl->uiTipGameLevel = tipNode->AddComponent<UITipGameLevel>();
    ctl->ShowTipGameLevelAuto();
    EXPECT_EQ(ctl->mGameLevelId, 10);
}

// The next level is read alone from the database, and chosen as when the whole catalogue was read and
// indexed by pack x 100 + level + 1: by position in level order (so a catalogue with a gap still picks
// by position), nothing past the end or before the start, a bad row refused, and no regard to which
// packs the profile has open (a fresh profile has packs 1 to 9 locked).
TEST_F(ControllerTest, NextLevelReadAloneIsChosenAsFromTheWholeList) {
    UIControl* ctl = LoadScene();
    ASSERT_TRUE(ctl);
    auto* db = eng.SceneRoot()->CreateChild("TestLevels")->AddComponent<LevelDatabaseConnection>();
    struct Selection {
        int pack, level, colorful, maxValue, balls, target;
        std::string types, values, colours;
        bool operator==(const Selection&) const = default;
    };
    auto selection = [ctl] {
        return Selection{ctl->mGameModeId,         ctl->mGameLevelId,          ctl->mGameColorful,
                         ctl->mGameMaxValue,       ctl->mGameLevelBallCount,   ctl->mGameLevelTargetScore,
                         ctl->mGameLevelBrickType, ctl->mGameLevelBrickValue,  ctl->mGameLevelColorHex};
    };
    // The old choice: the whole list, indexed.
    auto oldChoice = [](const std::vector<DataLevel>& all, int pack, int level) -> const DataLevel* {
        const int index = pack * 100 + level + 1;
        if (index < 0 || index >= int(all.size())) return nullptr;
        return LevelRowProblems(all[size_t(index)]).empty() ? &all[size_t(index)] : nullptr;
    };
    auto checkEveryStart = [&](const char* catalogue) {
        SCOPED_TRACE(catalogue);
        const std::vector<DataLevel> all = DataLevelManager::Instance()->GetAllLevelData();
        ASSERT_FALSE(all.empty());
        std::vector<std::pair<int, int>> starts;  // pack, level
        for (const DataLevel& row : all) starts.push_back({row.level_id / 100, row.level_id % 100});
        starts.insert(starts.end(), {{-1, 0}, {-1, 98}, {0, -2}, {0, 10}, {10, 0}, {0, 99}});
        for (auto [pack, level] : starts) {
            SCOPED_TRACE(std::to_string(pack) + "/" + std::to_string(level));
            ctl->SetCurrentGameLevel(all.front());
            ctl->mGameModeId = pack;
            ctl->mGameLevelId = level;
            const Selection before = selection();
            const DataLevel* expected = oldChoice(all, pack, level);
            ASSERT_EQ(ctl->SetNextGameLevel(), expected != nullptr);
            if (!expected) {
                EXPECT_TRUE(selection() == before) << "a refused choice changes nothing";
                continue;
            }
            ctl->SetCurrentGameLevel(*expected);
            const Selection want = selection();
            ctl->mGameModeId = pack;
            ctl->mGameLevelId = level;
            ASSERT_TRUE(ctl->SetNextGameLevel());
            EXPECT_TRUE(selection() == want)
                << "chose level id " << ctl->mGameModeId * 100 + ctl->mGameLevelId << ", not " << expected->level_id;
        }
    };

    FillLevels(*db, (dir.path / "full.db").string(), 1000);
    checkEveryStart("1000 levels");

    // Ids 0..9 and 15..119: position 10 holds id 15, and the last position is 114.
    ASSERT_GE(db->Db().Execute("DELETE FROM DataLevel WHERE level_id BETWEEN 10 AND 14 OR level_id >= 120"), 0);
    checkEveryStart("a catalogue with a gap");

    // A damaged row is refused when it comes next.
    ASSERT_TRUE(db->Db().Execute("UPDATE DataLevel SET ball_count = 0 WHERE level_id = 16") >= 0);
    checkEveryStart("a damaged row");

    // The gap closed again (ids 0..114), then another connection opens one at 50.
    ASSERT_TRUE(db->Db().Execute("UPDATE DataLevel SET level_id = level_id - 5 WHERE level_id >= 15") >= 0);
    checkEveryStart("the gap closed");
    {
        engine::Sql other;
        ASSERT_TRUE(other.Open((dir.path / "full.db").string()));
        ASSERT_EQ(other.Execute("DELETE FROM DataLevel WHERE level_id = 50"), 1);
    }
    checkEveryStart("a gap made by another connection");
}

TEST_F(ControllerTest, GiftOpenerCalledTwiceInAFrameCreatesOnePopupAndPaysOnce) {
    UIControl* ctl = LoadScene();
    ASSERT_TRUE(ctl);
    RunStartUp(ctl);
    const int before = Coins();

    ctl->ShowDownloadsGetGift();
    ctl->ShowDownloadsGetGift();
    auto gifts = GiftPopups(ctl);
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(ctl->uiGetGiftDownloads.get(), gifts[0]);
    EXPECT_EQ(Coins(), before + 10);
    ASSERT_TRUE(gifts[0]->mTipsNum);
    EXPECT_EQ(gifts[0]->mTipsNum->GetText(), "+10");
    // Created to fill the canvas.
    EXPECT_EQ(gifts[0]->node()->Parent(), ctl->canvas.get());
    EXPECT_FLOAT_EQ(gifts[0]->node()->LocalScale().x, 1.f);
    EXPECT_EQ(gifts[0]->node()->Size(), ctl->canvas->Size());

    // Once it has closed and gone, the opener works again.
    gifts[0]->Close(false);
    eng.RunFrames(1);
    EXPECT_FALSE(ctl->uiGetGiftDownloads);
    ctl->ShowDownloadsGetGift();
    EXPECT_EQ(GiftPopups(ctl).size(), 1u);
    EXPECT_EQ(Coins(), before + 20);

    // An opener whose template is missing logs and shows nothing, and stays usable.
    {
        const std::filesystem::path shipped = engine::Res().Root();
        const std::filesystem::path empty = dir.path / "no-resources";
        std::filesystem::create_directories(empty / "Prefabs");
        ASSERT_TRUE(engine::Res().SetRoot(empty));
        CapturedLog log(engine::LogLevel::Error);
        ctl->ShowQuest();
        ctl->ShowQuest();
        EXPECT_FALSE(ctl->uiQuest);
        EXPECT_TRUE(log.Contains("Prefabs/UIQuest"));
        ASSERT_TRUE(engine::Res().SetRoot(shipped));
    }
    ctl->ShowQuest();
    EXPECT_TRUE(ctl->uiQuest);
}

TEST_F(ControllerTest, VideoRewardPaysThirtyOncePerVideo) {
    UIControl* ctl = LoadScene();
    ASSERT_TRUE(ctl);
    RunStartUp(ctl);
    const int before = Coins();

    // No video is ready: asking for one pays nothing.
    ctl->ShowVideoOpen(true);
    eng.RunFrames(1);
    EXPECT_EQ(Coins(), before);

    // The watched video reports through the explicit callback; a finish broadcast in the same frame
    // (a second report of the same video) pays nothing more.
    ctl->ShowSpecialAdsGetGift();
    Messenger::Broadcast("MESSAGE_REWARDED_VIDEO_COMPLETE");
    EXPECT_EQ(Coins(), before + 30);
    auto gifts = GiftPopups(ctl);
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->mTipsNum->GetText(), "+30");
    EXPECT_EQ(gifts[0]->mTipsDesc->GetText(), "Congratulations!\nGet Gift!");

    // The counters refresh when the gift closes; the next video, reported by broadcast, pays again.
    gifts[0]->OKBtn();
    for (int i = 0; i < 60 && ctl->uiGetGiftAds; ++i) eng.RunFrames(1);
    EXPECT_FALSE(ctl->uiGetGiftAds);
    EXPECT_EQ(ctl->uiHome->mCoin->GetText(), std::to_string(before + 30));
    Messenger::Broadcast("MESSAGE_REWARDED_VIDEO_COMPLETE");
    EXPECT_EQ(Coins(), before + 60);
}

}  // namespace
