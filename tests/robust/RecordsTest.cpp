// Saved records that no build writes (damaged, of the wrong kind, of the wrong shape, at the limits of
// int) load as much as can be kept, are repaired once and never stop the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "../common/RecordStore.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "shell/GameSaveData.h"

namespace {

// Each test puts raw text under a store's key, then calls Instance() so that the real store loads
// it, and checks three things: the values in memory, the text left under the key, and the error
// log. Stores load when first asked for, so the text has to be in place before that call, and
// Restart() is what makes a later Instance() load again. Several tests restart once more and
// expect an empty log, which shows that the repaired text was saved rather than repaired at every
// start.
class RecordsTest : public testing_support::RecordStore {};

// Progress as a build writes it, with the first `won` levels of pack 0 won at 2 stars and 100 points.
std::string ProgressText(int won, const std::string& entryOverride = "", int overrideIndex = -1) {
    // Starts from ten packs of 100 levels with the first level of each open and only pack 0 itself
    // open, so a test changes just the part it is about.
    std::vector<DataGameMode> modes;
    for (int p = 0; p < 10; ++p) {
        DataGameMode m(p, p == 0 ? 1 : 0, 100);
        m.mode_levels[0].level_state = 1;
        modes.push_back(m);
    }
    for (int i = 0; i < won; ++i) modes[0].mode_levels[i] = DataGameLevel(0, i, 2, 2, 100);
    // The level after the last win is open, as in real progress: 19 wins fill indexes 0 to 18 and
    // open 19. With all 100 won there is no next level to open.
    if (won < 100) modes[0].mode_levels[won].level_state = 1;
    RecordJson j;
    WriteRecordJson(j, modes);
    // The override goes into the JSON, not into `modes`, because a typed level could not hold a
    // score that is a string or an entry that is a bare number.
    if (overrideIndex >= 0) j[0]["mode_levels"][overrideIndex] = RecordJson::parse(entryOverride);
    return j.dump();
}

TEST_F(RecordsTest, DeeplyNestedTextIsSetAsideWithAShortLogLine) {
    // A million brackets that are never closed: a reader that recursed once per bracket could run
    // out of stack before it reached the end and reported the error.
    const std::string deep(1000000, '[');
    for (const std::string key : {"UserData", "DataGameModesName", "DataThemeName", "DataSettingSave"}) {
        SCOPED_TRACE(key);
        Put(key, deep);
    }
    // Starts capturing before the first Instance() calls, since the loading they trigger is what
    // writes the lines checked below.
    CapturedLog log(engine::LogLevel::Error);
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 0);
    EXPECT_EQ(DataProgress::Instance()->GetDataGameModes().size(), 10u);
    EXPECT_EQ(DataTheme::Instance()->GetCurrentThemeId(), 0);
    EXPECT_TRUE(DataSetting::Instance()->GetGameSound());
    for (const std::string key : {"UserData", "DataGameModesName", "DataThemeName", "DataSettingSave"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Text(key + ".corrupt"), deep);
        EXPECT_NE(Text(key), deep);
    }
    ASSERT_FALSE(log.lines.empty());
    // The bound shows that the million-character text is not echoed into the log.
    for (const std::string& line : log.lines) EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    // The next start reads the defaults the stores saved: nothing more to repair.
    Restart();
    CapturedLog again(engine::LogLevel::Error);
    // The results are not used: the calls only make each store load its saved text while `again`
    // is listening.
    DataUser::Instance();
    DataProgress::Instance();
    DataTheme::Instance();
    DataSetting::Instance();
    // front() is evaluated only when the check fails, and then there is at least one line, so an
    // empty log does not reach it.
    EXPECT_TRUE(again.lines.empty()) << again.lines.front();
}

TEST_F(RecordsTest, AMemberOfTheWrongKindKeepsTheOthers) {
    struct Case {
        const char* name;
        std::string key;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"gift timer as a string", "UserData", R"({"coins":30,"timeToGetFreeGift":"soon","lastDateTime":-1})"},
        {"score as a string", "DataGameModesName",
         ProgressText(19, R"({"level_mode":0,"level_id":5,"level_state":2,"level_star":3,"level_score":"1420"})", 5)},
        {"a level that is not an object", "DataGameModesName", ProgressText(19, "17", 7)},
        {"a switch as a number", "DataSettingSave", R"({"sound":false,"music":1,"dragForward":false})"},
        {"a prop count as fractional", "PropLevelBallData", R"({"cutValue":2.5,"cutRow":4})"},
        {"a skin state as a string", "DataThemeName",
         R"([1,"2",2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])"},
    };
    // Cases that share a key replace one another, so the order of the list decides which progress
    // text gets loaded.
    for (const Case& c : cases) Put(c.key, c.text);
    CapturedLog log(engine::LogLevel::Error);

    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 30);
    // Only the damaged member takes its default of 14400; the 30 coins beside it are kept.
    EXPECT_EQ(DataUser::Instance()->GetUserData().timeToGetFreeGift, 14400);
    EXPECT_FALSE(DataSetting::Instance()->GetGameSound());
    EXPECT_TRUE(DataSetting::Instance()->GetGameMusic());
    EXPECT_FALSE(DataSetting::Instance()->GetGameDragMode());
    // A fractional count is not rounded: 2.5 gives the default 0, not 2.
    EXPECT_EQ(DataProps::Instance()->GetBrickCutValue(), 0);
    EXPECT_EQ(DataProps::Instance()->GetBrickCutRow(), 4);
    // The string "2" at index 1 is not read as the number 2, so the real 2 at index 2 remains the
    // skin in use.
    EXPECT_EQ(DataTheme::Instance()->GetCurrentThemeId(), 2);
    EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(0), 1);
    // The last progress text put is the one with the non-object entry: 7 becomes a fresh locked level,
    // which breaks the leading run there.
    EXPECT_EQ(DataProgress::Instance()->GetGameModeLevelCompleteProgress(0), 7);
    EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 7)->level_state, 1);  // opened after a won level
    // Level 18 was the last of the 19 wins. Wins behind the gap stay won, although the leading run
    // now ends at 7.
    EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 18)->level_state, 2);

    // The originals are kept and the repairs logged by their kinds, never by value.
    EXPECT_EQ(Text("UserData.corrupt"), cases[0].text);
    EXPECT_TRUE(log.Contains("\"timeToGetFreeGift\": expected an integer, found a string")) << log.lines.front();
    EXPECT_FALSE(log.Contains("soon"));

    // The repaired texts were written back: the next start repairs nothing and logs nothing.
    Restart();
    CapturedLog again(engine::LogLevel::Error);
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 30);
    DataSetting::Instance();
    DataProps::Instance();
    DataTheme::Instance();
    DataProgress::Instance();
    EXPECT_TRUE(again.lines.empty()) << again.lines.front();
}

TEST_F(RecordsTest, TheFirstLevelScoreOfTheWrongKindKeepsNineteenWins) {
    Put("DataGameModesName",
        ProgressText(19, R"({"level_mode":0,"level_id":5,"level_state":2,"level_star":3,"level_score":"1420"})", 5));
    EXPECT_EQ(DataProgress::Instance()->GetGameModeLevelCompleteProgress(0), 19);
    // The 3 comes from the override, the other wins having 2 stars: the entry's good members are
    // kept and only the score falls back to 0, with "1420" not converted.
    EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 5)->level_star, 3);
    EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 5)->level_score, 0);
    EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 19)->level_state, 1);
}

TEST_F(RecordsTest, EachDamageIsKeptUnderAKeyOfItsOwn) {
    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i) texts.push_back("{\"coins\":" + std::to_string(i));  // cut short, each different
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        Put("UserData", t);
        EXPECT_FALSE(GameSaveData::Instance()->Load<UserData>("UserData"));
    }
    // The first damage is never overwritten; the latest ones are kept beside it.
    EXPECT_EQ(Text("UserData.corrupt"), texts[0]);
    // The numbered keys stop at 5 and the newest damage has the highest number: after eight
    // different texts, texts[4] is at 2, texts[6] at 4 and texts[7] at 5. This bounds how many
    // copies repeated damage can leave behind.
    EXPECT_EQ(Text("UserData.corrupt.5"), texts[7]);
    EXPECT_EQ(Text("UserData.corrupt.4"), texts[6]);
    EXPECT_EQ(Text("UserData.corrupt.2"), texts[4]);
    EXPECT_FALSE(Has("UserData.corrupt.6"));
    // The same text damaged again is not kept twice.
    Put("UserData", texts[7]);
    GameSaveData::Instance()->Load<UserData>("UserData");
    // Key 4 is the telling one. Had the repeated text been stored again, the copies would have
    // moved down and texts[7] would be here, while key 5 would look the same either way.
    EXPECT_EQ(Text("UserData.corrupt.4"), texts[6]);
}

TEST_F(RecordsTest, ProgressOfTheWrongShapeIsNormalised) {
    struct Case {
        const char* name;
        std::string text;
        int leading0;  // leading run of pack 0 after the repair
        int stars;
    };
    std::string fivePacks, threeHundred, badStates;
    {
        RecordJson j = RecordJson::parse(ProgressText(10));
        RecordJson five = RecordJson::array();
        for (int p = 0; p < 5; ++p) five.push_back(j[p]);
        fivePacks = five.dump();
        RecordJson big = j;
        // The 200 extra entries are copies of a won level with 2 stars. Counted, they would add
        // 400 stars, so the expected 20 shows they are dropped.
        for (int i = 100; i < 300; ++i) big[0]["mode_levels"].push_back(big[0]["mode_levels"][0]);
        threeHundred = big.dump();
        RecordJson bad = j;
        bad[0]["mode_levels"][3]["level_state"] = 99;
        bad[0]["mode_levels"][4]["level_star"] = 9;
        bad[0]["mode_levels"][5]["level_state"] = -1;
        bad[0]["mode_levels"][6]["level_score"] = -50;
        bad[1]["mode_state"] = 7;
        badStates = bad.dump();
    }
    std::string noLevels;
    {
        RecordJson j = RecordJson::parse(ProgressText(0));
        j[2]["mode_levels"] = RecordJson::array();
        noLevels = j.dump();
    }
    const std::vector<Case> cases = {
        {"an empty list", "[]", 0, 0},
        {"a pack with no levels", noLevels, 0, 0},
        {"five packs", fivePacks, 10, 20},
        {"three hundred levels", threeHundred, 10, 20},
        {"states and stars out of range", badStates, 5, 11},  // 3 stays won, 4 keeps 3 stars, 5 is open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("DataGameModesName", c.text);
        // Comes after Put and before Instance(), so that DataProgress loads this case's text
        // instead of keeping the progress of the case before.
        Restart();
        CapturedLog log(engine::LogLevel::Error);
        DataProgress& progress = *DataProgress::Instance();
        const auto& modes = progress.GetDataGameModes();
        ASSERT_EQ(modes.size(), 10u);
        for (int p = 0; p < 10; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(modes[p].mode_id, p);
            ASSERT_EQ(modes[p].mode_levels.size(), 100u);
            // The first level of every pack must be at least open, even in packs that the repair
            // had to add or refill.
            EXPECT_GE(modes[p].mode_levels[0].level_state, 1);
            for (int i = 0; i < 100; ++i) {
                const DataGameLevel& l = modes[p].mode_levels[i];
                EXPECT_EQ(l.level_mode, p);
                EXPECT_EQ(l.level_id, i);
                EXPECT_TRUE(l.level_state >= 0 && l.level_state <= 2) << l.level_state;
                EXPECT_TRUE(l.level_star >= 0 && l.level_star <= 3) << l.level_star;
                EXPECT_GE(l.level_score, 0);
            }
        }
        EXPECT_GE(modes[0].mode_state, 1);
        EXPECT_EQ(progress.GetGameModeLevelCompleteProgress(0), c.leading0);
        // Only the leading run counts here. In the last case levels 0 to 4 give 2+2+2+2+3 = 11,
        // and the wins at 6 to 9, behind the open level 5, add nothing.
        EXPECT_EQ(progress.GetStars(), c.stars);
        EXPECT_TRUE(log.Contains("repaired")) << (log.lines.empty() ? "" : log.lines.front());
    }
}

TEST_F(RecordsTest, PropsAndSkinsOfTheWrongShapeAreNormalised) {
    std::string twoInUse = "[2,1,2", noneInUse = "[0", tooMany = "[1,2", outOfRange = "[2,7,-3";
    // The comma makes one loop extend both lists: three states plus 36 zeros give the full 39. The
    // closing brackets are added in the case table.
    for (int i = 3; i < 39; ++i) twoInUse += ",0", outOfRange += ",0";
    for (int i = 1; i < 39; ++i) noneInUse += ",1";
    for (int i = 2; i < 60; ++i) tooMany += ",1";
    struct Case {
        const char* name;
        std::string text;
        int inUse;
        std::vector<int> first3;
    };
    // State 2 marks the skin in use and exactly one may have it. Of two, the first keeps it and
    // the other drops to 1; with none, skin 0 takes it. Out of range, 7 ends as 1 and -3 as 0.
    const std::vector<Case> cases = {
        {"two skins in use", twoInUse + "]", 0, {2, 1, 1}},
        {"no skin in use", noneInUse + "]", 0, {2, 1, 1}},
        {"sixty skins", tooMany + "]", 1, {1, 2, 1}},
        {"states out of range", outOfRange + "]", 0, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("DataThemeName", c.text);
        Put("PropLevelBallData", R"({"cutValue":-5,"cutRow":3,"addBall":-1,"doubleLife":2147483647})");
        Restart();
        const std::vector<int>& themes = DataTheme::Instance()->GetDataThemes();
        ASSERT_EQ(themes.size(), 39u);
        EXPECT_EQ(std::count(themes.begin(), themes.end(), 2), 1);
        EXPECT_EQ(DataTheme::Instance()->GetCurrentThemeId(), c.inUse);
        EXPECT_EQ(std::vector<int>(themes.begin(), themes.begin() + 3), c.first3);
        // The saved text must already equal the repaired list, so loading alone writes the repair
        // back, without any change by the player.
        EXPECT_EQ(Text("DataThemeName"), RecordToText(themes).value());

        DataProps& props = *DataProps::Instance();
        EXPECT_EQ(props.GetBrickCutValue(), 0);
        EXPECT_EQ(props.GetBrickCutRow(), 3);
        EXPECT_EQ(props.GetAddBalls(), 0);
        // The count was loaded at INT_MAX, so one more must leave it there and not wrap to a
        // negative number.
        props.AddBricksDoubleLife();
        EXPECT_EQ(props.GetDoubleLife(), INT_MAX);
    }
}

TEST_F(RecordsTest, CountersAndSumsStopAtTheIntRange) {
    Put("UserData", R"({"coins":2147483600,"timeToGetFreeGift":2147483647,"lastDateTime":2147483647})");
    Put("DataStatistics", R"({"isRated":false,"playtimes":2147483647,"wintimes":0,"apptimes":2147483647})");
    Put("EndlessModeData", R"({"endlessModePlayIsEmpty":false,"endlessModeBallNum":-4,"endlessModeBestScore":-9,)"
                           R"("endlessModeBrickTypeList":[[1,2]],"endlessModeBrickValueList":[[3]]})");
    DataUser& user = *DataUser::Instance();
    // Only 47 coins fit below INT_MAX, so adding 1000 has to stop at the limit.
    user.AddUserCoins(1000);
    EXPECT_EQ(user.GetUserData().coins, INT_MAX);
    // INT_MIN has no positive counterpart in int, so a plain subtraction or negation would
    // overflow; the coins must stay as they are.
    user.ReduceUserCoins(INT_MIN);
    EXPECT_EQ(user.GetUserData().coins, INT_MAX);
    // A check at a clock far before the saved one (the clock went back a long way) does not wrap round
    // to a ready gift.
    EXPECT_GT(user.GetTimeGetGift(0), 0);
    DataStatistics::Instance()->StartBattle();
    DataStatistics::Instance()->OpenApp();
    EXPECT_EQ(DataStatistics::Instance()->playTimes(), INT_MAX);
    EXPECT_EQ(DataStatistics::Instance()->dataSave.apptimes, INT_MAX);
    // Endless counts below their least value, and a saved board whose grids do not match, are mended.
    const EndlessModeData& e = user.GetEndlessModeData();
    // The least ball count is 1 and the least best score 0, so -4 and -9 end at different values.
    EXPECT_EQ(e.endlessModeBallNum, 1);
    EXPECT_EQ(e.endlessModeBestScore, 0);
    // One grid has a row of two and the other a row of one, so the board is dropped whole and
    // marked empty, although the record said it was not.
    EXPECT_TRUE(e.endlessModePlayIsEmpty);
    EXPECT_TRUE(e.endlessModeBrickTypeList.empty());
}

TEST_F(RecordsTest, IntegersOutOfRangeTakeTheNearestInt) {
    Put("UserData", R"({"coins":99999999999,"timeToGetFreeGift":-99999999999,"lastDateTime":18446744073709551615})");
    const UserData& u = DataUser::Instance()->GetUserData();
    EXPECT_EQ(u.coins, INT_MAX);
    // Range repair works on the int limits alone: a negative gift time is kept as INT_MIN and not
    // raised to 0, unlike the prop counts.
    EXPECT_EQ(u.timeToGetFreeGift, INT_MIN);
    // The saved number is the largest unsigned 64-bit value, which would turn into -1 if read as
    // signed; it has to count as too large.
    EXPECT_EQ(u.lastDateTime, INT_MAX);
}

}  // namespace
