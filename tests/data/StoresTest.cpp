/*
 * Runs the game's data stores against records saved as JSON text, and checks both the values the
 * stores answer and the exact text they write. A test that needs an existing record puts it in
 * place before the store's first Instance() call, then acts on the store and reads the saved text
 * back. Restart stands for closing and reopening the game: the next Instance() call works from
 * what was saved, so values checked after it must have reached the record. Tests that depend on
 * the date or the gift clock set the wall clock to a fixed local moment first, with months counted
 * from 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../common/RecordStore.h"
#include "data/DataConfig.h"
#include "data/DataGDPRConfirm.h"
#include "data/DataLogin.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/WallClock.h"
#include "shell/QZPlayerPrefs.h"

namespace {

// Adds nothing to the base fixture; it gives these tests their suite name, while helpers such as
// Text, Put, Has and Restart are inherited.
class StoresTest : public testing_support::RecordStore {};

TEST_F(StoresTest, FirstRunWritesTheDefaultRecords) {
    // Month 2 is March, since months count from 0. The clock is fixed before the first store is
    // created so that nothing here depends on the day the test runs.
    engine::WallClock::Set(engine::WallClock::LocalMoment(2027, 2, 1, 9));
    // Fetching each instance is enough to make it write its default record; no setter is called
    // before the texts are compared.
    DataUser::Instance();
    DataStatistics::Instance();
    DataProps::Instance();
    DataSetting::Instance();
    DataTheme::Instance();
    DataLogin::Instance();
    DataGDPRConfirm::Instance();
    // Builds the expected skin list: one 2 for the skin in use, then 38 zeros for locked ones, 39
    // entries in all.
    std::string themes = "[2";
    for (int i = 1; i < 39; ++i) themes += ",0";
    themes += "]";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"UserData", R"({"coins":0,"timeToGetFreeGift":14400,"lastDateTime":-1})"},
        {"LevelModeData",
         R"({"levelModePlayIsEmpty":true,"levelModeLevelId":0,"levelModeCurrentFloor":0,"levelModeCurrentScore":0,)"
         R"("levelModeBallNum":1,"levelModeBrickTypeList":[],"levelModeBrickValueList":[]})"},
        {"EndlessModeData",
         R"({"endlessModePlayIsEmpty":true,"endlessModeCheckPoint":1,"endlessModeBestScore":0,"endlessModeBallNum":1,)"
         R"("endlessModeBrickTypeList":[],"endlessModeBrickValueList":[]})"},
        {"DataStatistics", R"({"isRated":false,"playtimes":0,"wintimes":0,"apptimes":0})"},
        {"PropLevelBallData", R"({"cutValue":0,"cutRow":0,"addBall":0,"doubleLife":0})"},
        {"DataSettingSave", R"({"sound":true,"music":true,"dragForward":true})"},
        {"DataThemeName", themes},
        {"SevenDaysLogin", R"({"currentLoginDate":0,"continuousLoginDays":0})"},
        {"GDPRConfirm", R"({"firstShow":true,"agree":true})"},
    };
    // The comparison is on whole strings, so field order and spacing count as well as values.
    // Renaming or reordering a saved field fails here.
    for (const auto& [key, text] : expected) EXPECT_EQ(Text(key), text) << key;

    DataStatistics::Instance()->OpenApp();
    EXPECT_EQ(Text("DataStatistics"), R"({"isRated":false,"playtimes":0,"wintimes":0,"apptimes":1})");

    DataProgress::Instance();
    const std::string progress = Text("DataGameModesName");
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means the
    // text starts with this prefix. The full record holds 1000 levels, too long to spell out, and
    // on failure only its first 200 characters are printed.
    EXPECT_EQ(progress.rfind(R"([{"mode_id":0,"mode_state":1,"mode_levels":[{"level_mode":0,"level_id":0,)"
                             R"("level_state":1,"level_star":0,"level_score":0},{"level_mode":0,"level_id":1,)"
                             R"("level_state":0,"level_star":0,"level_score":0},)",
                             0),
              0u)
        << progress.substr(0, 200);
    // The second pack is locked as a whole (mode_state 0), yet its first level is already open
    // (level_state 1), so opening the pack later makes it playable without touching the levels.
    EXPECT_NE(progress.find(R"({"mode_id":1,"mode_state":0,"mode_levels":[{"level_mode":1,"level_id":0,"level_state":1,)"),
              std::string::npos);
}

TEST_F(StoresTest, RecordsSurviveARestartButTheLevelModeRecordStartsEmpty) {
    DataUser::Instance()->AddUserCoins(120);
    DataUser::Instance()->ReduceUserCoins(20);
    DataUser::Instance()->SetEndlessModeData(7, {{1, 2}}, {{3, 4}});
    DataSetting::Instance()->SetGameMusic(false);
    // Puts a half-played level into the saved text behind the running store's back. The restart
    // below must discard it, although coins, endless data and settings are kept.
    Put("LevelModeData", R"({"levelModePlayIsEmpty":false,"levelModeLevelId":42,"levelModeBallNum":9})");

    Restart();
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 100);
    EXPECT_EQ(DataUser::Instance()->GetEndlessModeData().endlessModeBrickValueList,
              (std::vector<std::vector<int>>{{3, 4}}));
    EXPECT_FALSE(DataSetting::Instance()->GetGameMusic());
    EXPECT_TRUE(DataSetting::Instance()->GetGameSound());
    EXPECT_EQ(DataUser::Instance()->GetLevelModeData().levelModeLevelId, 0);
    // When the key is present, equal positions mean its first occurrence is directly followed by
    // 0. This shows that the saved text was reset too, not just the copy in memory, without fixing
    // the rest of the record.
    EXPECT_EQ(Text("LevelModeData").find("\"levelModeLevelId\":0"), Text("LevelModeData").find("\"levelModeLevelId\""));
}

TEST_F(StoresTest, OlderAndDamagedRecordsDoNotStopAStore) {
    Put("UserData", R"({"coins":50})");  // written before the free gift existed
    Put("DataSettingSave", R"({"sound":false)");  // cut short
    Put("PropLevelBallData", R"({"cutValue":"many"})");
    // The log capture starts before any store is created, because loading is what reports a
    // damaged record.
    CapturedLog log(engine::LogLevel::Error);

    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 50);
    // Fields absent from an older record take their defaults, and the completed record is saved:
    // coins stay 50 while the two gift fields are added.
    EXPECT_EQ(Text("UserData"), R"({"coins":50,"timeToGetFreeGift":14400,"lastDateTime":-1})");

    EXPECT_TRUE(DataSetting::Instance()->GetGameSound());
    // A record that cannot be parsed is replaced by the defaults as a whole, so sound is true
    // again even though the cut text said false. The damaged text is kept unchanged under the same
    // key with ".corrupt" added.
    EXPECT_EQ(Text("DataSettingSave"), R"({"sound":true,"music":true,"dragForward":true})");
    EXPECT_EQ(Text("DataSettingSave.corrupt"), R"({"sound":false)");

    // This text is valid JSON, but a string stands where a number belongs; that counts as damage
    // just like text that is cut short.
    EXPECT_EQ(DataProps::Instance()->GetBrickCutValue(), 0);
    EXPECT_EQ(Text("PropLevelBallData.corrupt"), R"({"cutValue":"many"})");
    // One error for each of the two damaged records. The older user record, which merely lacks
    // fields, must not be reported.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(StoresTest, FreeGiftTimer) {
    DataUser& user = *DataUser::Instance();
    EXPECT_EQ(user.GetTimeGetGift(1000), 14400);  // starts the timer
    EXPECT_EQ(user.GetUserData().lastDateTime, 1000);
    // 100 seconds after the start at 1000, 14400 - 100 = 14300 remain. At 15400 the full 14400
    // have passed, the answer is 0 and lastDateTime returns to -1, which marks a stopped timer.
    EXPECT_EQ(user.GetTimeGetGift(1100), 14300);
    EXPECT_EQ(user.GetTimeGetGift(1100 + 14300), 0);
    EXPECT_EQ(user.GetUserData().lastDateTime, -1);
    EXPECT_EQ(Text("UserData"), R"({"coins":0,"timeToGetFreeGift":0,"lastDateTime":-1})");

    // A finished timer stays at 0 in the record until this reset; the next query then starts a new
    // countdown at the time it is given.
    user.ResetTimeGetGift();
    EXPECT_EQ(user.GetTimeGetGift(5000), 14400);
    user.SetTimeGetGift(60);
    // The countdown still runs from 5000, so 60 - 59 = 1 second is left. At 5061 it is one second
    // overdue, and the answer stops at 0 instead of becoming -1.
    EXPECT_EQ(user.GetTimeGetGift(5059), 1);
    EXPECT_EQ(user.GetTimeGetGift(5061), 0);

    engine::WallClock::Set(engine::WallClock::LocalMoment(2018, 10, 25) + 777);
    // The gift clock counts seconds from local midnight on 25 November 2018, so 777 seconds after
    // that moment it reads 777.
    EXPECT_EQ(DataUser::GiftClockNow(), 777);
    engine::WallClock::Reset();
    EXPECT_GT(DataUser::GiftClockNow(), 190000000);  // well after November 2024
}

TEST_F(StoresTest, EndlessRecord) {
    DataUser& user = *DataUser::Instance();
    user.SetEndlessModeCheckPoint(4);
    user.SetEndlessModeBestScore(30);
    // Removing the saved record first makes the next write visible: if the key exists again
    // afterwards, the setter must have saved.
    engine::PrefStore::Instance().DeleteKey("EndlessModeData");
    user.SetEndlessModeBestScore(12);  // lower: kept at 30, saved anyway
    EXPECT_EQ(user.GetEndlessModeData().endlessModeBestScore, 30);
    EXPECT_TRUE(Has("EndlessModeData"));

    user.SetEndlessModeData(5, {{1, 0}, {2, 2}}, {{3, 0}, {4, 4}});
    EXPECT_FALSE(user.GetEndlessModeData().endlessModePlayIsEmpty);
    // Clearing drops the board and puts the ball count back to 1, but checkpoint 4 and best score
    // 30 belong to the player's overall progress and must survive.
    user.ClearEndlessModeData();
    const EndlessModeData& e = user.GetEndlessModeData();
    EXPECT_TRUE(e.endlessModePlayIsEmpty);
    EXPECT_EQ(e.endlessModeBallNum, 1);
    EXPECT_TRUE(e.endlessModeBrickTypeList.empty());
    EXPECT_EQ(e.endlessModeCheckPoint, 4);
    EXPECT_EQ(e.endlessModeBestScore, 30);
}

TEST_F(StoresTest, ProgressCountsLeadingRunsAndOpensPacks) {
    DataProgress& p = *DataProgress::Instance();
    ASSERT_EQ(p.mDataGameModes.size(), 10u);
    for (const DataGameMode& m : p.mDataGameModes) {
        EXPECT_EQ(m.mode_state, m.mode_id == 0 ? Define::unLock : Define::isLock);
        ASSERT_EQ(m.mode_levels.size(), 100u);
        EXPECT_EQ(m.mode_levels[0].level_state, Define::unLock);
        EXPECT_EQ(m.mode_levels[1].level_state, Define::isLock);
    }

    // A win after a gap does not count until the gap is filled.
    p.CompleteGameLevel(0, 2, 3, 900);
    // Progress is the length of the unbroken run of wins from level 0, and stars are summed over
    // that run alone. Winning level 2 therefore gives 0 for both, although it does open level 3.
    EXPECT_EQ(p.GetGameModeLevelCompleteProgress(0), 0);
    EXPECT_EQ(p.GetStars(), 0);
    EXPECT_EQ(p.GetDataGameLevel(0, 3)->level_state, Define::unLock);
    p.CompleteGameLevel(0, 0, 2, 500);
    p.CompleteGameLevel(0, 1, 1, 300);
    // With levels 0 and 1 won the gap closes and the earlier win joins the run: 3 levels, and 2 +
    // 1 + 3 = 6 stars.
    EXPECT_EQ(p.GetGameModeLevelCompleteProgress(0), 3);
    EXPECT_EQ(p.GetStars(), 6);

    // Best stars and score are kept.
    p.CompleteGameLevel(0, 0, 1, 100);
    EXPECT_EQ(p.GetDataGameLevel(0, 0)->level_star, 2);
    EXPECT_EQ(p.GetDataGameLevel(0, 0)->level_score, 500);
    p.CompleteGameLevel(0, 0, 3, 700);
    EXPECT_EQ(p.GetDataGameLevel(0, 0)->level_star, 3);
    EXPECT_EQ(p.GetDataGameLevel(0, 0)->level_score, 700);

    // Levels 3 to 98 leave one level of the pack unwon, so the current pack is still 0. Level 99
    // then finishes it and pack 1 becomes current.
    for (int i = 3; i < 99; ++i) p.CompleteGameLevel(0, i, 1, 10);
    EXPECT_EQ(p.GetCurrentGameModeIndex(), 0);
    p.CompleteGameLevel(0, 99, 1, 10);
    EXPECT_EQ(p.mDataGameModes[0].mode_state, Define::isFinish);
    EXPECT_EQ(p.GetCurrentGameModeIndex(), 1);
    EXPECT_EQ(p.mDataGameModes[1].mode_state, Define::unLock);
    EXPECT_EQ(p.mDataGameModes[2].mode_state, Define::isLock);
    EXPECT_FALSE(p.CanNextLevel(0, 99));
    EXPECT_TRUE(p.CanNextLevel(0, 98));

    std::vector<int> stars = p.GetGameModeStarsList();
    ASSERT_EQ(stars.size(), 10u);
    // Level 0 holds 3 stars after its replay, level 1 holds 1, level 2 holds 3, and the 97 levels
    // from 3 to 99 hold one each: 104.
    EXPECT_EQ(stars[0], 3 + 1 + 3 + 97);
    // Packs are numbered 0 to 9. For pack 10 the count is 0 and the level lookup gives a null
    // pointer, which callers have to check.
    EXPECT_EQ(p.GetGameModeLevelCompleteProgress(10), 0);
    EXPECT_EQ(p.GetDataGameLevel(10, 0), nullptr);

    // Saved and read back after a restart.
    Restart();
    DataProgress& again = *DataProgress::Instance();
    EXPECT_EQ(again.GetAllGameLevelCompleteProgress(), 100);
    EXPECT_EQ(again.GetDataGameLevel(0, 2)->level_score, 900);
}

TEST_F(StoresTest, EveryPackCompletedFinishesTheLast) {
    DataProgress& p = *DataProgress::Instance();
    for (int m = 0; m < 10; ++m) {
        for (int i = 0; i < 100; ++i) p.CompleteGameLevel(m, i, 3, 1);
        // Asked after every pack, so that the move to the next one happens in step with the wins,
        // as in play.
        p.GetCurrentGameModeIndex();
    }
    const auto& modes = p.GetDataGameModes();
    for (const DataGameMode& m : modes) EXPECT_EQ(m.mode_state, Define::isFinish) << m.mode_id;
    // There is no pack after the last, so the index stays at 9 when all are finished instead of
    // running to 10.
    EXPECT_EQ(p.GetCurrentGameModeIndex(), 9);
    EXPECT_EQ(p.GetStars(), 3000);

    // A pack whose levels are all won but that is still open is closed by the completion pass.
    p.mDataGameModes[4].SetState(Define::unLock);
    // Called for its side effect: asking for the packs runs the completion pass, which sets pack 4
    // back to finished because its 100 levels are won.
    p.GetDataGameModes();
    EXPECT_EQ(p.mDataGameModes[4].mode_state, Define::isFinish);
}

TEST_F(StoresTest, StatisticsCountGamesAndLaunches) {
    DataStatistics& s = *DataStatistics::Instance();
    s.StartBattle();
    s.StartBattle();
    s.OpenApp();
    EXPECT_EQ(s.playTimes(), 2);
    EXPECT_EQ(Text("DataStatistics"), R"({"isRated":false,"playtimes":2,"wintimes":0,"apptimes":1})");
}

TEST_F(StoresTest, PropsNeverGoBelowZero) {
    DataProps& p = *DataProps::Instance();
    EXPECT_EQ(p.DecreaseBrickCutRow(), 0);
    // Passing true answers 1 and leaves the count alone, whether it is 0 as here or 2 as below.
    // Without it the call takes one and answers what is left, stopping at 0.
    EXPECT_EQ(p.DecreaseBrickCutRow(true), 1);
    EXPECT_EQ(p.GetBrickCutRow(), 0);
    p.AddBricksCutRow();
    p.AddBricksCutRow();
    EXPECT_EQ(p.DecreaseBrickCutRow(true), 1);
    EXPECT_EQ(p.GetBrickCutRow(), 2);
    EXPECT_EQ(p.DecreaseBrickCutRow(), 1);

    p.AddBricksCutValue();
    p.AddBricksAddBalls();
    p.AddBricksAddBalls();
    p.AddBricksDoubleLife();
    EXPECT_EQ(p.DecreaseBrickAddballs(), 1);
    EXPECT_EQ(p.DecreaseBrickDoubleLife(), 0);
    EXPECT_EQ(p.DecreaseBrickDoubleLife(), 0);
    EXPECT_EQ(p.DecreaseBrickCutValue(), 0);
    EXPECT_EQ(Text("PropLevelBallData"), R"({"cutValue":0,"cutRow":1,"addBall":1,"doubleLife":0})");
    EXPECT_EQ(DataProps::cutvalueLevelOpen, 15);
    EXPECT_EQ(DataProps::cutrowLevelOpen, 30);
    EXPECT_EQ(DataProps::addballLevelOpen, 20);
    EXPECT_EQ(DataProps::doublelifeLevelOpen, 35);
}

TEST_F(StoresTest, SettingsLoadedAreNotWrittenAgain) {
    Put("DataSettingSave", R"({"music":false})");
    DataSetting& s = *DataSetting::Instance();
    EXPECT_TRUE(s.GetGameSound());
    EXPECT_FALSE(s.GetGameMusic());
    // Loading fills the missing fields in memory only, so the short text is still there. The first
    // change writes all three fields and keeps the loaded music value.
    EXPECT_EQ(Text("DataSettingSave"), R"({"music":false})");
    s.SetGameDragMode(false);
    EXPECT_EQ(Text("DataSettingSave"), R"({"sound":true,"music":false,"dragForward":false})");
}

TEST_F(StoresTest, SkinStates) {
    DataTheme& t = *DataTheme::Instance();
    EXPECT_EQ(t.GetCurrentThemeId(), 0);
    t.SetDataTheme(5, 2);
    // Putting skin 5 in use (2) turns the former one, skin 0, into owned (1), so that only one
    // skin is in use at a time.
    EXPECT_EQ(t.GetDataThemeState(0), 1);
    EXPECT_EQ(t.GetDataThemeState(5), 2);
    EXPECT_EQ(t.GetCurrentThemeId(), 5);

    // Owned or in use: nothing changes and nothing is written.
    engine::PrefStore::Instance().DeleteKey("DataThemeName");
    t.UnlockLevelTheme(0);
    t.UnlockLevelTheme(5);
    EXPECT_FALSE(Has("DataThemeName"));
    EXPECT_EQ(t.GetDataThemeState(5), 2);
    t.UnlockLevelTheme(9);
    EXPECT_EQ(t.GetDataThemeState(9), 1);
    EXPECT_TRUE(Has("DataThemeName"));
    int inUse = 0;
    for (int s : t.GetDataThemes()) inUse += s == 2;
    EXPECT_EQ(inUse, 1);

    // A list saved by a build with fewer skins grows with locked ones.
    Put("DataThemeName", "[1,2,1]");
    Restart();
    EXPECT_EQ(DataTheme::Instance()->GetDataThemes().size(), 39u);
    EXPECT_EQ(DataTheme::Instance()->GetCurrentThemeId(), 1);
    EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(38), 0);
}

TEST_F(StoresTest, LevelGiftTable) {
    DataConfig& c = *DataConfig::Instance();
    c.Init();
    ASSERT_EQ(c.dataLevelGiftList.size(), 50u);
    EXPECT_EQ(c.GetlevelGift(0, 0), DataLevelGift(5, 3, 0, 50));
    EXPECT_EQ(c.GetlevelGift(0, 3), DataLevelGift(5, 6, 3, 1));
    EXPECT_EQ(c.GetlevelGift(2, 4), DataLevelGift(0, 100, 4, 1));
    EXPECT_EQ(c.GetlevelGift(5, 2), DataLevelGift(0, 80, 2, 1));
    EXPECT_EQ(c.GetlevelGift(9, 4), DataLevelGift(0, 100, 4, 1));
    // Index 5 in the last group lies past the end and answers with the final row. Comparing
    // addresses shows that it is the table's own row, not an equal copy.
    EXPECT_EQ(&c.GetlevelGift(9, 5), &c.dataLevelGiftList[49]);
    std::vector<int> skins;
    for (const DataLevelGift& g : c.dataLevelGiftList)
        if (g.mTypeHalf == 5) skins.push_back(g.mValueHalf);
    EXPECT_EQ(skins, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 27, 33}));
    int coins = 0;
    for (const DataLevelGift& g : c.dataLevelGiftList) {
        coins += g.mTypeHalf == 0 ? g.mValueHalf : 0;
        coins += g.mTypeFull == 0 ? g.mValueFull : 0;
    }
    EXPECT_EQ(coins, 3930);  // sum of every coin reward of the table
}

TEST_F(StoresTest, LoginDaysCountAndWrap) {
    using engine::WallClock::LocalMoment;
    int day = 1;
    auto setDay = [&](int d) {
        day = d;
        engine::WallClock::Set(LocalMoment(2027, 2, d, 10));  // March 2027
    };
    setDay(1);
    DataLogin& login = *DataLogin::Instance();
    EXPECT_EQ(login.GetSevenDaysLogin().currentLoginDate, 0);
    // isNewDay does more than answer: the first call on a day records it and advances the run, so
    // a second call on the same day gives false.
    EXPECT_TRUE(login.isNewDay());
    EXPECT_EQ(login.GetContinuousLoginDays(), 1);
    EXPECT_EQ(Text("SevenDaysLogin"), R"({"currentLoginDate":1,"continuousLoginDays":1})");
    EXPECT_FALSE(login.isNewDay());
    for (int d = 2; d <= 7; ++d) {
        setDay(d);
        EXPECT_TRUE(login.isNewDay());
        EXPECT_EQ(login.GetContinuousLoginDays(), d);
    }
    setDay(8);  // after day 7 the run starts again
    EXPECT_TRUE(login.isNewDay());
    EXPECT_EQ(login.GetContinuousLoginDays(), 1);
    setDay(9);
    EXPECT_TRUE(login.isNewDay());
    EXPECT_EQ(login.GetContinuousLoginDays(), 2);

    // A missed day, and the same day of the next month, start the run again.
    setDay(11);
    EXPECT_EQ(login.PendingLoginDay(), 1);
    Restart();
    engine::WallClock::Set(LocalMoment(2027, 3, 9, 10));
    // The last isNewDay call was on 9 March and the clock now says 9 April. The equal day number
    // must not pass for the same day, nor for the next in the run.
    EXPECT_EQ(DataLogin::Instance()->PendingLoginDay(), 1);
    EXPECT_TRUE(DataLogin::Instance()->isNewDay());
    EXPECT_EQ(DataLogin::Instance()->GetContinuousLoginDays(), 1);
}

TEST_F(StoresTest, ConsentIsSharedWithTheServiceLibrary) {
    DataGDPRConfirm& g = *DataGDPRConfirm::Instance();
    EXPECT_TRUE(g.GetGDPRFirstShow());
    g.SetGDPRFirstShow(false);
    g.SetGDPRAgreeState(false);
    EXPECT_EQ(Text("GDPRConfirm"), R"({"firstShow":false,"agree":false})");
    auto library = QZPlayerPrefs::Load<GDPRConfirm>("GDPRConfirm");
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->agree);
    // The loaded record is changed and saved whole, which keeps firstShow false while agree
    // becomes true. The store is asked after a restart, so it answers from the saved text.
    library->agree = true;
    QZPlayerPrefs::Save("GDPRConfirm", *library);
    Restart();
    EXPECT_TRUE(DataGDPRConfirm::Instance()->GetGDPRAgreeState());
    EXPECT_FALSE(DataGDPRConfirm::Instance()->GetGDPRFirstShow());
}

}  // namespace
