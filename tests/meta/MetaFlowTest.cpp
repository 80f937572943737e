// The reward loops, the skin screen, the quest list and the options, played through the automation
// protocol with the calendar clock set where each scenario needs it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MetaGame.h"
#include "engine/WallClock.h"

using namespace meta_test;

namespace {

// Runs the game as a separate process, moves through its screens by tapping node paths, and checks
// what a player would see against the coins and the records that were saved. A test usually fills
// a Profile with records first and then constructs a Game on it, because the records have to be in
// the data directory before start-up. Several Games may follow one another on the same Profile,
// which is how a week of logins or a restart is played; Quit ends one process before the next
// begins. Inside a running game, calendar time is moved with the clock command, while Seconds lets
// the game itself run. The helpers cover what several scenarios share: building day numbers and
// records, reading a day tile, and walking from home to the level list or the skins.
const std::string kLogin = kCanvas + "UITipDailyLogin/Box";
const std::string kLevels = kCanvas + "UILevel";
const std::string kGift = kLevels + "/BottomBar/FreeGift";
const std::string kSkinPage = kCanvas + "UISkin/List/Area/Page";

// Turns a local date into the day number that the login record stores. Months count from zero, so
// (2027, 0, 5) is 5 January. Noon is used so that a shift of an hour cannot push the moment into a
// neighbouring day.
int DayNumber(int year, int month0, int day) {
    return int(engine::WallClock::LocalDayNumber(engine::WallClock::LocalMoment(year, month0, day, 12)));
}

// Records of a profile whose login of 5 January 2027 is already counted, so no reward opens that day.
std::vector<std::pair<std::string, std::string>> CountedOn5January(int coins) {
    // The order of the three records matters: two gift tests replace records[2].second to change
    // the wait, so UserData has to stay third. The 14400 in it is the full gift wait of four hours
    // in seconds.
    return {{"SevenDaysLogin", R"({"currentLoginDate":5,"continuousLoginDays":1})"},
            {"SevenDaysLoginDay", "{\"lastLoginDay\":" + std::to_string(DayNumber(2027, 0, 5)) + "}"},
            {"UserData", "{\"coins\":" + std::to_string(coins) + ",\"timeToGetFreeGift\":14400,\"lastDateTime\":-1}"}};
}

// The look a day tile shows: "common", "get" or "got".
std::string TileLook(Game& game, int day) {
    // Looks found in the tree are joined with a plus sign, so a tile showing two at once gives
    // "Get+Got" and one showing none gives an empty string. Either fails the comparison with a
    // single name, where returning the first match would hide the mistake.
    const std::string tile = kLogin + "/Day" + std::to_string(day);
    auto nodes = game.Tree(tile);
    std::string look;
    for (const char* name : {"Common", "Get", "Got"})
        if (nodes.count(tile + "/" + name)) look += look.empty() ? name : std::string("+") + name;
    return look;
}

// Returns false as soon as a step fails, so callers wrap it in ASSERT_TRUE. The half second at the
// end gives the list time to settle before the next tap.
bool OpenLevelList(Game& game) {
    if (!game.Tap(kCanvas + "UIHome/Play")) return false;
    if (!game.WaitTop("UILevel")) return false;
    game.Seconds(0.5);
    return true;
}

// From home through the level list to the skins screen.
bool OpenSkins(Game& game) {
    // The steps depend on each other from left to right, and the first failure stops the chain.
    // Unlike OpenLevelList it returns at once when the screen is on top, so callers wait before
    // reading the skin rows.
    return OpenLevelList(game) && game.Tap(kLevels + "/BottomBar/Skin") && game.WaitTop("UISkin");
}

// ---- daily login

TEST(DailyLogin, AWeekPaysTheTableThenStartsAgainAndAMissedDayStartsAgainToo) {
    // One profile serves all the starts below, so the coins and the run of days carry over from
    // one process to the next.
    Profile profile;
    struct Day {
        const char* clock;
        int day;    // the tile shown as today's
        int coins;  // paid
    };
    // Any hour of a day counts; the 13th is missed.
    const Day week[] = {{"2027-01-05T09:00:00", 1, 25},  {"2027-01-06T23:30:00", 2, 50}, {"2027-01-07T00:05:00", 3, 50},
                        {"2027-01-08T12:00:00", 4, 75},  {"2027-01-09T12:00:00", 5, 100}, {"2027-01-10T12:00:00", 6, 100},
                        {"2027-01-11T12:00:00", 7, 200}, {"2027-01-12T12:00:00", 1, 25},  {"2027-01-14T12:00:00", 1, 25}};
    // Running total of what has been paid: 600 after the seventh day, then 625 and 650 for the two
    // days on which the run starts again.
    int coins = 0;
    for (const Day& d : week) {
        SCOPED_TRACE(d.clock);
        Game game(profile, d.clock);
        ASSERT_EQ(game.Started(), "UITipDailyLogin");
        game.Seconds(1);
        // Paid as soon as it has appeared, before the button.
        coins += d.coins;
        EXPECT_EQ(game.Coins(), coins);
        EXPECT_EQ(game.Text(kLogin + "/Today/Value"), "+" + std::to_string(d.coins));
        for (int t = 1; t <= 7; ++t) {
            // On the 7th, day 3 of the run, tiles 1 and 2 must read Got, tile 3 Get and tiles 4 to
            // 7 Common. On the 12th the run is back at day 1, so the marks of the finished week
            // must be gone from tiles 2 to 7.
            SCOPED_TRACE(t);
            EXPECT_EQ(TileLook(game, t), t < d.day ? "Got" : t == d.day ? "Get" : "Common");
        }
        // Back does not dismiss it; the button does, and the home screen shows the new balance.
        game.Back();
        game.Seconds(0.5);
        EXPECT_EQ(game.Top(), "UITipDailyLogin");
        ASSERT_TRUE(game.CollectLogin());
        EXPECT_EQ(game.Text(kCanvas + "UIHome/Coins/Value"), std::to_string(coins));
        // Quit waits for the process to end, so the next start reads what this one has finished
        // saving.
        game.Quit();
    }
    // Later the same day, and a clock put back to an earlier day: no pop-up and no coins.
    for (const char* clock : {"2027-01-14T22:00:00", "2027-01-10T12:00:00"}) {
        SCOPED_TRACE(clock);
        Game game(profile, clock);
        // Started runs another 1.5 seconds once the home screen is on top before it answers, so a
        // pop-up that came late would be reported here instead of UIHome.
        EXPECT_EQ(game.Started(), "UIHome");
        EXPECT_EQ(game.Coins(), coins);
        game.Quit();
    }
}

TEST(DailyLogin, AStartThatNeverShowedThePopupKeepsTheDayAndAFutureDateIsNotPaidAgain) {
    Profile profile;
    {
        // Gone before the home screen had appeared.
        Game game(profile, "2027-01-05T09:00:00");
        // Five frames end before the pop-up has shown. The day is counted together with the
        // payment, so the start an hour later must still find it due and pay 25; counting it at
        // start-up would lose the reward.
        game.Send({{"cmd", "frames"}, {"n", 5}});
        game.Quit();
    }
    {
        Game game(profile, "2027-01-05T10:00:00");
        ASSERT_EQ(game.Started(), "UITipDailyLogin");
        game.Seconds(1);
        EXPECT_EQ(game.Coins(), 25);
        game.Quit();
    }
    // A record whose last login lies ahead of today (a clock set forward, then back) pays nothing
    // until the clock has passed that day, and then goes on from it.
    Profile damaged;
    // A run of three days that ended on the 20th, read by a game whose clock says the 5th. No
    // UserData is written, so the coins start from 0.
    damaged.Write({{"SevenDaysLogin", R"({"currentLoginDate":20,"continuousLoginDays":3})"},
                   {"SevenDaysLoginDay", "{\"lastLoginDay\":" + std::to_string(DayNumber(2027, 0, 20)) + "}"}});
    {
        Game game(damaged, "2027-01-05T09:00:00");
        EXPECT_EQ(game.Started(), "UIHome");
        EXPECT_EQ(game.Coins(), 0);
        game.Quit();
    }
    for (const char* before : {"2027-01-06T09:00:00", "2027-01-20T23:00:00"}) {
        // The 6th is still behind the recorded day and the 20th at 23:00 is that very day, so
        // neither pays. These starts must also leave the record as it is, since the next block
        // relies on its date and its count of three.
        SCOPED_TRACE(before);
        Game game(damaged, before);
        EXPECT_EQ(game.Started(), "UIHome");
        EXPECT_EQ(game.Coins(), 0);
        game.Quit();
    }
    {
        // The 21st is one day after the recorded 20th, so the run of three goes on to day 4 and
        // pays 75. Had an earlier start rewritten the record to the 5th or 6th, a gap would lie
        // before today and the reward would be the 25 of day 1.
        Game game(damaged, "2027-01-21T09:00:00");
        ASSERT_EQ(game.Started(), "UITipDailyLogin");
        game.Seconds(1);
        EXPECT_EQ(game.Coins(), 75);  // day 4
        game.Quit();
    }
}

// ---- free gift

TEST(FreeGift, ReadyAfterFourHoursOfCalendarTimePaysOnCloseAndWaitsFourHoursAgain) {
    Profile profile;
    profile.Write(CountedOn5January(0));
    Game game(profile, "2027-01-05T09:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenLevelList(game));
    // A few seconds of the four hours have gone by on the way here, so the text is 03:59 and some
    // seconds. Only the hours and minutes are compared, as the seconds depend on how long the
    // menus took.
    EXPECT_EQ(game.Text(kGift + "/Time").substr(0, 5), "03:59");
    EXPECT_TRUE(game.Shown(kGift + "/Lock"));

    // Calendar time passing while the screen barely ran (as in the background) counts.
    game.Send({{"cmd", "clock"}, {"advance", 4 * 3600 - 40}});
    // The jump is 14360 seconds, which leaves less than 40 of the 14400 once the time spent in the
    // menus is taken off. The text must therefore show seconds only and not yet GET.
    game.Seconds(1.5);
    const std::string late = game.Text(kGift + "/Time");
    EXPECT_EQ(late.substr(0, 6), "00:00:") << late;
    // A clock moved back counts nothing, neither while it is behind nor when it is put forward again up
    // to where it was: the wait neither grows nor shrinks.
    game.Send({{"cmd", "clock"}, {"advance", -2 * 3600}});
    game.Seconds(1.5);
    const std::string after = game.Text(kGift + "/Time");
    EXPECT_EQ(after.substr(0, 6), "00:00:") << after;
    // Both texts have the same width and the same 00:00: start, so comparing them as strings
    // compares the times. The later one may be slightly lower, because time could still count
    // between the first reading and the clock change.
    EXPECT_LE(after, late);
    game.Send({{"cmd", "clock"}, {"advance", 2 * 3600 - 5}});
    // The clock stops five seconds short of where it had been, and the two runs of 1.5 seconds
    // since then add only three. It is still behind the last counted moment, so the text must be
    // exactly the same as before.
    game.Seconds(1.5);
    EXPECT_EQ(game.Text(kGift + "/Time"), after);

    // About two of these 60 seconds bring the clock back to the last counted moment. The remaining
    // 58 or so are more than the wait of under 40 seconds that was left, so the gift becomes
    // ready.
    game.Send({{"cmd", "clock"}, {"advance", 60}});
    game.Seconds(1.5);
    EXPECT_EQ(game.Text(kGift + "/Time"), "GET");
    EXPECT_FALSE(game.Shown(kGift + "/Lock"));

    ASSERT_TRUE(game.Tap(kGift + "/Button"));
    ASSERT_TRUE(game.WaitTop("UIFreeGift"));
    const std::string box = kCanvas + "UIFreeGift/Box";
    // There is no OK button until the box has been opened; the two seconds after the tap let the
    // counter finish.
    EXPECT_FALSE(game.Shown(box + "/OK"));
    ASSERT_TRUE(game.Tap(box + "/ClosedBox"));
    game.Seconds(2);
    ASSERT_TRUE(game.Shown(box + "/OK"));
    EXPECT_TRUE(game.Shown(box + "/WatchAds"));
    // The counter shows the drawn amount: of each column's two digit texts, the one in the window.
    std::string digits;
    {
        const std::string counter = box + "/Counter/Digits";
        auto nodes = game.Tree(counter);
        // Vertical position of the counter window. Each of the three columns has a Digit and a
        // Spare text, and the one within one unit of this height is the one being shown. Going
        // through the columns in order gives a string such as "030".
        const float middle = nodes[counter]["rect"][1].get<float>();
        for (int i = 0; i < 3; ++i)
            for (const char* kind : {"/Digit", "/Spare"}) {
                const Json& n = nodes[counter + kind + std::to_string(i)];
                if (std::abs(n["rect"][1].get<float>() - middle) < 1.f) digits += n["text"].get<std::string>();
            }
    }
    EXPECT_EQ(game.Coins(), 0);  // paid at close
    ASSERT_TRUE(game.Tap(box + "/OK"));
    game.Seconds(1);
    EXPECT_EQ(game.Top(), "UILevel");
    const int paid = game.Coins();
    EXPECT_TRUE(paid == 20 || paid == 30 || paid == 40 || paid == 50) << paid;
    // stoi drops leading zeros, so "030" matches a payment of 30.
    EXPECT_EQ(std::stoi(digits), paid);
    EXPECT_EQ(game.Text(kLevels + "/Coins/Value"), std::to_string(paid));
    EXPECT_EQ(game.Text(kGift + "/Time").substr(0, 5), "03:59");
    game.Quit();
}

TEST(FreeGift, ClosedWithoutOpeningTheBoxStillPays) {
    Profile profile;
    auto records = CountedOn5January(0);
    // A wait of 0 makes the gift ready from the start, so this test needs no clock changes.
    records[2].second = R"({"coins":0,"timeToGetFreeGift":0,"lastDateTime":-1})";
    profile.Write(records);
    Game game(profile, "2027-01-05T09:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenLevelList(game));
    ASSERT_EQ(game.Text(kGift + "/Time"), "GET");
    ASSERT_TRUE(game.Tap(kGift + "/Button"));
    ASSERT_TRUE(game.WaitTop("UIFreeGift"));
    // The pop-up is closed with its box still shut. The draw must be paid and the wait restarted
    // anyway, or tapping Close would cost the player the gift.
    ASSERT_TRUE(game.Tap(kCanvas + "UIFreeGift/Box/Close"));
    game.Seconds(1);
    const int paid = game.Coins();
    EXPECT_TRUE(paid == 20 || paid == 30 || paid == 40 || paid == 50) << paid;
    EXPECT_EQ(game.Text(kGift + "/Time").substr(0, 5), "03:59");
    game.Quit();
}

TEST(FreeGift, TheTestVideoPaysThreeTimesTheDrawAtOnceAndRestartsTheWait) {
    Profile profile;
    auto records = CountedOn5January(0);
    records[2].second = R"({"coins":0,"timeToGetFreeGift":0,"lastDateTime":-1})";
    profile.Write(records);
    // The extra arguments turn on the test ad network, which stands in for a real rewarded video
    // here.
    Game game(profile, "2027-01-05T09:00:00", {"--ads", "test:delay=0.1;video=1"});
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenLevelList(game));
    game.Seconds(1);  // the test network fills its video
    ASSERT_TRUE(game.Tap(kGift + "/Button"));
    ASSERT_TRUE(game.WaitTop("UIFreeGift"));
    const std::string box = kCanvas + "UIFreeGift/Box";
    ASSERT_TRUE(game.Tap(box + "/ClosedBox"));
    game.Seconds(2);
    ASSERT_TRUE(game.Tap(box + "/WatchAds"));
    game.Seconds(0.5);
    EXPECT_EQ(game.Top(), "TestAdOverlay");
    ASSERT_TRUE(game.WatchTestVideo());
    // Three times the draw at once, with the gift's wait restarted: a game stopped before the pop-up
    // closes keeps neither the gift ready nor the doubled part owed. The watch button is locked.
    const int paid = game.Coins();
    // Three times each possible draw: 20, 30, 40 and 50 become 60, 90, 120 and 150.
    EXPECT_TRUE(paid == 60 || paid == 90 || paid == 120 || paid == 150) << paid;
    // The saved record is compared as exact text, so key order and the absence of spaces count
    // too. It is read while the pop-up is still open, to prove that nothing waits for the close.
    EXPECT_EQ(game.Pref("UserData"),
              R"({"coins":)" + std::to_string(paid) + R"(,"timeToGetFreeGift":14400,"lastDateTime":-1})");
    EXPECT_TRUE(game.Shown(box + "/WatchAds/Lock"));
    ASSERT_TRUE(game.Tap(box + "/OK"));
    game.Seconds(1);
    // Closing normally pays the draw, so the unchanged balance shows that it is not added a fourth
    // time after the video.
    EXPECT_EQ(game.Coins(), paid);
    game.Quit();
}

// ---- skins

TEST(Skins, BuyingSheepWith250CoinsLeaves50AndTheNextLevelsBallsWearIt) {
    Profile profile;
    profile.Write(CountedOn5January(250));
    Game game(profile, "2027-01-05T09:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenSkins(game));
    game.Seconds(0.5);
    EXPECT_EQ(game.Text(kCanvas + "UISkin/Coins/Value"), "250");
    EXPECT_TRUE(game.Shown(kSkinPage + "/Skin0/Content/Selected"));
    EXPECT_TRUE(game.Shown(kSkinPage + "/Skin8/Content/Lock/Price"));
    EXPECT_EQ(game.Text(kSkinPage + "/Skin8/Content/Lock/Price/Value"), "200");

    ASSERT_TRUE(game.Tap(kSkinPage + "/Skin8"));
    ASSERT_TRUE(game.WaitTop("UITipSkinPayConfirm"));
    const std::string confirm = kCanvas + "UITipSkinPayConfirm/Box";
    EXPECT_EQ(game.Text(confirm + "/Ribbon/Title"), "Sheep");
    // Only the button matching the way this skin is obtained may be shown; here that is the
    // purchase.
    EXPECT_TRUE(game.Shown(confirm + "/Buy"));
    EXPECT_FALSE(game.Shown(confirm + "/Watch"));
    EXPECT_FALSE(game.Shown(confirm + "/Level"));
    ASSERT_TRUE(game.Tap(confirm + "/Buy"));
    ASSERT_TRUE(game.WaitTop("UISkin"));
    game.Seconds(0.5);
    EXPECT_EQ(game.Coins(), 50);
    EXPECT_EQ(game.Text(kCanvas + "UISkin/Coins/Value"), "50");
    EXPECT_TRUE(game.Shown(kSkinPage + "/Skin8/Content/Selected"));
    EXPECT_TRUE(game.Shown(kSkinPage + "/Skin0/Content/Open"));
    // The record holds one number for each of the 39 skins: 0 locked, 1 owned, 2 in use. Buying
    // skin 8 puts it in use at once, so it becomes 2 and skin 0 drops from 2 to 1. The loop starts
    // at 1 because the entry for skin 0 is already in the string.
    std::string themes = "[1";
    for (int i = 1; i < 39; ++i) themes += i == 8 ? ",2" : ",0";
    EXPECT_EQ(game.Pref("DataThemeName"), themes + "]");

    // Back to the level list, then the first level: its balls wear the sheep.
    ASSERT_TRUE(game.Tap(kCanvas + "UISkin/Back"));
    ASSERT_TRUE(game.WaitTop("UILevel"));
    game.Seconds(0.5);
    ASSERT_TRUE(game.Tap(kLevels + "/List/Content/Level1"));
    ASSERT_TRUE(game.WaitTop("UITipGameLevel"));
    game.Seconds(1);
    std::string play;
    // The button is found by the end of its path, so the test does not depend on where it sits in
    // the pop-up. The length check comes first because size() - 5 would wrap around on a shorter
    // path and compare would throw.
    for (auto& [path, node] : game.Tree(kCanvas + "UITipGameLevel"))
        if (path.size() > 5 && path.compare(path.size() - 5, 5, "/Play") == 0) play = path;
    ASSERT_TRUE(game.Tap(play));
    Json state;
    // The play state appears only some time after the tap, so it is polled for up to five seconds.
    // The assertion after the loop tells a timeout from success.
    for (int i = 0; i < 50 && !state.contains("play"); ++i) {
        game.Seconds(0.1);
        state = game.Send({{"cmd", "state"}});
    }
    ASSERT_TRUE(state.contains("play"));
    EXPECT_EQ(state["play"].value("ballSprite", ""), "Textures/Skin/skin_8");
    game.Quit();
}

TEST(Skins, OneCoinShortKeepsTheConfirmationAndSpendsNothing) {
    Profile profile;
    // One coin less than the price of 200, the closest balance that must still be refused.
    profile.Write(CountedOn5January(199));
    Game game(profile, "2027-01-05T09:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenSkins(game));
    game.Seconds(0.5);
    ASSERT_TRUE(game.Tap(kSkinPage + "/Skin8"));  // 200 coins, in the rows shown without scrolling
    ASSERT_TRUE(game.WaitTop("UITipSkinPayConfirm"));
    // Read before the attempt and compared afterwards. If nothing has been saved yet, Pref gives
    // "<absent>" both times and the comparison still holds.
    const std::string themes = game.Pref("DataThemeName");
    ASSERT_TRUE(game.Tap(kCanvas + "UITipSkinPayConfirm/Box/Buy"));
    game.Seconds(1);
    EXPECT_EQ(game.Top(), "UITipNoStars");
    Json popups = game.Send({{"cmd", "top"}})["popups"];
    // The confirmation must still be the one pop-up over the skins, underneath the notice that is
    // now on top, so the player returns to it after closing the notice.
    EXPECT_EQ(popups["UISkin"], Json::array({"UITipSkinPayConfirm"}));
    EXPECT_EQ(game.Coins(), 199);
    EXPECT_EQ(game.Pref("DataThemeName"), themes);
    game.Quit();
}

TEST(Skins, AVideoSkinIsPutInUseOnceTheTestVideoHasRunOut) {
    Profile profile;
    profile.Write(CountedOn5January(0));
    Game game(profile, "2027-01-05T09:00:00", {"--ads", "test:delay=0.1;video=1"});
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenSkins(game));
    game.Seconds(1);
    ASSERT_TRUE(game.Shown(kSkinPage + "/Skin1/Content/Lock/Video"));
    ASSERT_TRUE(game.Tap(kSkinPage + "/Skin1"));
    ASSERT_TRUE(game.WaitTop("UITipSkinPayConfirm"));
    ASSERT_TRUE(game.Tap(kCanvas + "UITipSkinPayConfirm/Box/Watch"));
    game.Seconds(0.5);
    ASSERT_EQ(game.Top(), "TestAdOverlay");
    ASSERT_TRUE(game.WatchTestVideo());
    // The confirmation has closed by itself after the reward, and the skin is in use without a
    // further tap or any coins spent.
    EXPECT_EQ(game.Top(), "UISkin");
    EXPECT_TRUE(game.Shown(kSkinPage + "/Skin1/Content/Selected"));
    EXPECT_TRUE(game.Shown(kSkinPage + "/Skin0/Content/Open"));
    EXPECT_EQ(game.Coins(), 0);
    game.Quit();
}

TEST(Skins, WinningLevelTenOffersItsSkinAndYesPutsItInUse) {
    Profile profile;
    auto records = CountedOn5January(0);
    // Levels 1 to 9 are won and level 10 is open, so the next win is the first one for level 10.
    records.push_back({"DataGameModesName", ProgressWith(9)});
    profile.Write(records);
    Game game(profile, "2027-01-05T09:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenLevelList(game));
    ASSERT_TRUE(game.PlayLevel(10));
    ASSERT_TRUE(game.WinByAimingLow());
    ASSERT_TRUE(game.WaitTop("UITipNewSkin"));
    // While the question is still open, skin 3 is already owned (1) and skin 0 stays in use (2).
    // Yes then only swaps the two numbers, so leaving without an answer would not lose the skin.
    std::string themes = "[2,0,0,1";
    for (int i = 4; i < 39; ++i) themes += ",0";
    EXPECT_EQ(game.Pref("DataThemeName"), themes + "]") << "owned as soon as it is won";
    ASSERT_TRUE(game.Tap(kCanvas + "UITipNewSkin/Box/Yes"));
    game.Seconds(1);
    EXPECT_EQ(game.Top(), "UILevelWin");
    themes = "[1,0,0,2";
    for (int i = 4; i < 39; ++i) themes += ",0";
    EXPECT_EQ(game.Pref("DataThemeName"), themes + "]");
    game.Quit();
}

// ---- quests

TEST(Quests, TwoHundredFiftyCompletedLevels) {
    Profile profile;
    auto records = CountedOn5January(0);
    // 250 wins fill the first two packs of 100 and half of the third, so the rows have to add up
    // progress across packs.
    records.push_back({"DataGameModesName", ProgressWith(250)});
    profile.Write(records);
    Game game(profile, "2027-01-05T09:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenLevelList(game));
    ASSERT_TRUE(game.Tap(kLevels + "/BottomBar/Quest"));
    ASSERT_TRUE(game.WaitTop("UIQuest"));
    game.Seconds(0.5);
    const std::string list = kCanvas + "UIQuest/Box/List/Content";
    const char* expected[] = {"20/20", "50/50", "100/100", "200/200", "250/300", "250/400"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string row = list + "/Quest" + std::to_string(i);
        EXPECT_EQ(game.Text(row + "/Bar/Value"), expected[i]);
        // The count shown is capped at the row's target: 250 wins read 20/20 in the first row but
        // 250/300 in the fifth. Rows 0 to 3 have targets of at most 200 and are done.
        EXPECT_EQ(game.Shown(row + "/Done"), i < 4);
        EXPECT_EQ(game.Shown(row + "/NotYet"), i >= 4);
    }
    EXPECT_EQ(game.Text(list + "/Quest0/Title"), "(Solve  20  Levels)");
    auto fill = game.Tree(list + "/Quest4/Bar/Fill");
    ASSERT_TRUE(fill.count(list + "/Quest4/Bar/Fill"));
    // A full bar is 350 wide, so 250 of 300 gives about 291.67.
    EXPECT_NEAR(fill[list + "/Quest4/Bar/Fill"]["rect"][2].get<float>(), 350.f * 250 / 300, 0.5f);
    EXPECT_EQ(game.Text(kCanvas + "UIQuest/Box/Header/Total"), "4");
    game.Quit();
}

// ---- options

TEST(Options, SwitchesSurviveARestart) {
    Profile profile;
    profile.Write(CountedOn5January(0));
    const std::string toggles = kCanvas + "UIOption/Box/Toggles";
    {
        Game game(profile, "2027-01-05T09:00:00");
        ASSERT_TRUE(game.ToHome());
        ASSERT_TRUE(game.Tap(kCanvas + "UIHome/Buttons/Option"));
        ASSERT_TRUE(game.WaitTop("UIOption"));
        // Drag has to come last: switching it opens a pop-up over the options, which would be in
        // the way of the next switch.
        for (const char* name : {"Sound", "Music", "Drag"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(game.Shown(toggles + "/" + name + "/On"));
            ASSERT_TRUE(game.Tap(toggles + "/" + name));
            game.Seconds(0.5);
            EXPECT_FALSE(game.Shown(toggles + "/" + name + "/On"));
        }
        // Switching the drag mode explains the other mode.
        EXPECT_EQ(game.Top(), "UITipDrag");
        game.Back();
        game.Seconds(0.5);
        EXPECT_EQ(game.Top(), "UIOption");
        EXPECT_EQ(game.Pref("DataSettingSave"), R"({"sound":false,"music":false,"dragForward":false})");
        game.Quit();
    }
    // A new process on the same profile, so the switches can only come from the saved record. It
    // is still the counted day, so no login reward is due.
    Game game(profile, "2027-01-05T10:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(game.Tap(kCanvas + "UIHome/Buttons/Option"));
    ASSERT_TRUE(game.WaitTop("UIOption"));
    for (const char* name : {"Sound", "Music", "Drag"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(game.Shown(toggles + "/" + name + "/On"));
    }
    EXPECT_EQ(game.Pref("DataSettingSave"), R"({"sound":false,"music":false,"dragForward":false})");
    game.Quit();
}

// ---- rating

// The packaged ad configuration asks for the prompt on every third asking ("rate_pop" 3).
TEST(Rating, ThePromptOnItsSchedulePaysFiveCoinsOnceAndNeverReturnsAfterAnAnswer) {
    Profile profile;
    auto records = CountedOn5January(0);
    // Two askings are already counted, so the win below makes the third, on which the prompt is
    // due.
    records.push_back({"RateCtrlSaveDate", R"({"askedRateTime":2,"isRated":false})"});
    profile.Write(records);
    {
        Game game(profile, "2027-01-05T09:00:00");
        ASSERT_TRUE(game.ToHome());
        ASSERT_TRUE(OpenLevelList(game));
        ASSERT_TRUE(game.PlayLevel(1));
        ASSERT_TRUE(game.WinByAimingLow());
        ASSERT_TRUE(game.WaitTop("UITipRate"));
        // Read once the prompt is up, after the win, so coins from the win itself are not mistaken
        // for part of the five.
        const int before = game.Coins();
        ASSERT_TRUE(game.Tap(kCanvas + "UITipRate/Box/Stars/Star2"));
        game.Seconds(1);
        EXPECT_EQ(game.Top(), "UILevelWin");
        EXPECT_EQ(game.Coins(), before + 5);
        EXPECT_EQ(game.Pref("RateCtrlSaveDate"), R"({"askedRateTime":3,"isRated":true})");
        game.Quit();
    }
    // The sixth asking would have brought it back.
    profile.Write({{"RateCtrlSaveDate", R"({"askedRateTime":5,"isRated":true})"}});
    // Five counted askings make the next one the sixth, which is a multiple of three. Only isRated
    // can keep the prompt away, so this start tests that flag and not the schedule.
    Game game(profile, "2027-01-05T10:00:00");
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(OpenLevelList(game));
    ASSERT_TRUE(game.PlayLevel(1));
    ASSERT_TRUE(game.WinByAimingLow());
    // Three seconds give a late prompt time to appear before its absence is checked.
    game.Seconds(3);
    EXPECT_EQ(game.Top(), "UILevelWin");
    // The count stays at 5, because askings are no longer counted once the player has answered.
    EXPECT_EQ(game.Pref("RateCtrlSaveDate"), R"({"askedRateTime":5,"isRated":true})");
    game.Quit();
}

}  // namespace
