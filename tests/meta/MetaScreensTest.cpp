// The skin, quest, option and rating pop-ups on the shipped main scene, and the reward records'
// rules, in process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/MenuSceneFixture.h"
#include "data/DataLevelManager.h"
#include "data/DataLogin.h"
#include "data/DataProgress.h"
#include "data/DataSetting.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "engine/Platform.h"
#include "engine/WallClock.h"
#include "menus/RateController.h"
#include "menus/UIOption.h"
#include "menus/UIQuestItem.h"
#include "menus/UISkin.h"
#include "menus/UISkinItem.h"
#include "menus/UITipNewSkin.h"
#include "menus/UITipRate.h"
#include "menus/UITipSkinPayConfirm.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "services/ads/AdSdk.h"
#include "shell/UIDialog.h"

namespace {

// Runs the real main scene inside the test process, calling screens and pop-ups directly or
// through injected input, and then reads their fields and the data managers behind them.
// StartToHome brings the scene to the home screen, after which Frames or Settle must run before
// the effect of a call or a tap can be checked. The managers, the rating source, the clock and the
// platform settings are shared by the whole process, so what a test changes has to be put back for
// the next one. The quest row, mail address and rating schedule tests need no scene and use plain
// TEST.
class MetaScreensTest : public MenuSceneTest {
protected:
    void TearDown() override {
        // These two overrides are static and would outlive the fixture, so they are cleared before
        // the base class takes the scene down.
        RateController::SetRatePopSource(nullptr);
        engine::WallClock::Reset();
        MenuSceneTest::TearDown();
    }
    static int Coins() { return DataUser::Instance()->GetUserData().coins; }
    // A finger on the node: press in one frame, lift in the next.
    void TapOn(engine::Node* n) {
        // A failed assertion leaves only this helper and not the test that called it, but it does
        // prevent the use of a null node below.
        ASSERT_NE(n, nullptr);
        const engine::Vec2 p = n->WorldRect().Center();
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    static void SetCoins(int coins) {
        auto* user = DataUser::Instance();
        // Sets an exact balance through the difference: going from 0 to 1000 reduces by -1000,
        // which adds. The change therefore takes the same path as a purchase.
        user->ReduceUserCoins(user->GetUserData().coins - coins);
    }
};

// ---- skins

TEST_F(MetaScreensTest, FreshProfileSkinLooksAndHowEachLockedSkinIsGot) {
    StartToHome();
    // The two lists are written out here instead of being read from SkinTable, so an accidental
    // change in that table makes the test fail. Skins in neither list are expected to unlock by
    // video; this includes skin 0, which is in use from the start.
    const std::vector<int> coinSkins = {2, 4, 5, 8, 10, 11, 19, 22, 28, 29, 31, 32, 34, 35, 37, 38};
    const std::vector<int> levelSkins = {3, 6, 9, 12, 15, 18, 21, 27, 33};
    UISkin* skin = ctl->uiSkin.get();
    ASSERT_EQ(skin->mSkinItemList.size(), 39u);
    skin->Show(false);
    // The rows in view get their look only after the screen has been shown and has run, so the
    // content checks below have to wait for these frames.
    Frames(2);
    for (int i = 0; i < 39; ++i) {
        SCOPED_TRACE(i);
        UISkinItem* item = skin->mSkinItemList[size_t(i)].get();
        const bool coins = std::count(coinSkins.begin(), coinSkins.end(), i) > 0;
        const bool level = std::count(levelSkins.begin(), levelSkins.end(), i) > 0;
        EXPECT_EQ(item->mState, i == 0 ? DataTheme::InUse : DataTheme::Locked);
        EXPECT_EQ(item->mUnlockIndex, coins ? UISkinItem::ByCoins : level ? UISkinItem::ByLevel : UISkinItem::ByVideo);
        // Items of the rows in view show their look; the others wait with their content hidden.
        if (!item->mContent->ActiveSelf()) continue;
        // The three pictures at the skin sprite's own size, the one in use scaled to 0.8.
        for (engine::Image* img : {item->mOpenImgs.get(), item->mSelectedImgs.get(), item->mLockedImgs.get()}) {
            ASSERT_TRUE(img && img->sprite);
            EXPECT_EQ(img->sprite, ctl->mSkins[size_t(i)]);
            // The node must take the size of its own sprite, because the pictures differ from skin
            // to skin and a fixed size would stretch them.
            EXPECT_EQ(img->node()->Size(), img->sprite->size);
        }
        EXPECT_FLOAT_EQ(item->mSelectedImgs->node()->LocalScale().x, 0.8f);
        EXPECT_FLOAT_EQ(item->mOpenImgs->node()->LocalScale().x, 1.0f);
        EXPECT_EQ(item->mSelected->ActiveSelf(), i == 0);
        EXPECT_EQ(item->mLock->ActiveSelf(), i != 0);
        // Skin 0 shows no lock, so what lies inside its lock has no meaning.
        if (i == 0) continue;
        EXPECT_EQ(item->mPriceItem->ActiveSelf(), coins);
        EXPECT_EQ(item->mLevelItem->ActiveSelf(), level);
        EXPECT_EQ(item->mVideoItem->ActiveSelf(), !coins && !level);
    }
    EXPECT_FALSE(skin->mSkinItemList[38]->mContent->ActiveSelf()) << "the last row starts out of view";

    // The confirmation of a level skin names its level and offers no purchase.
    for (int id : {3, 33}) {
        SCOPED_TRACE(id);
        skin->mSkinItemList[size_t(id)]->UnlockSkin();
        UITipSkinPayConfirm* confirm = ctl->uiSkinPayConfirm.get();
        ASSERT_TRUE(confirm);
        // For a level skin the table's second value is the level number with a minus sign, so it
        // is negated for the text.
        EXPECT_EQ(TextOf(confirm->mLevelText), "Solve  " + std::to_string(-UISkinItem::SkinTable()[size_t(id)].second) + "  Stage");
        EXPECT_TRUE(confirm->mLevelBtn->ActiveSelf());
        EXPECT_FALSE(confirm->mBuyBtn->ActiveSelf());
        EXPECT_FALSE(confirm->mWatchVideoBtn->ActiveSelf());
        EXPECT_EQ(TextOf(confirm->Title), UISkinItem::SkinTable()[size_t(id)].first);
        ASSERT_TRUE(confirm->mBallImage && confirm->mBallImage->sprite);
        EXPECT_EQ(confirm->mBallImage->node()->Size(), confirm->mBallImage->sprite->size);
        EXPECT_FLOAT_EQ(confirm->mBallImage->node()->LocalScale().x, 0.8f);
        // The level button just closes the pop-up: the skin is still locked afterwards. The raw
        // confirm pointer must not be used after Settle, which is why the check goes through the
        // controller's own reference.
        Click(confirm->mLevelBtn.get(), "");
        Settle();
        EXPECT_FALSE(ctl->uiSkinPayConfirm);
        EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(id), DataTheme::Locked);
    }
}

TEST_F(MetaScreensTest, AHiddenItemKeepsItsChangeUntilItComesBackIntoView) {
    StartToHome();
    UISkinItem* item = ctl->uiSkin->mSkinItemList[7].get();
    // UpdateData only stores the new state; UpdateState(true) then applies it to the nodes. The
    // first pair gives the item a known locked look to start from.
    item->UpdateData(DataTheme::Locked);
    item->UpdateState(true);
    ASSERT_TRUE(item->mLock->ActiveSelf());
    item->UpdateState(false);
    EXPECT_FALSE(item->mContent->ActiveSelf());
    // The state changes while the item is out of view. UpdateState(false) must not use up the
    // change, so mCanUpdate stays set until the item is shown.
    item->UpdateData(DataTheme::Owned);
    item->UpdateState(false);
    EXPECT_TRUE(item->mCanUpdate);
    // Coming back into view applies the waiting change, swaps the lock for the open look and
    // clears the flag, so later calls have nothing left to redo.
    item->UpdateState(true);
    EXPECT_TRUE(item->mContent->ActiveSelf());
    EXPECT_TRUE(item->mOpen->ActiveSelf());
    EXPECT_FALSE(item->mLock->ActiveSelf());
    EXPECT_FALSE(item->mCanUpdate);
}

TEST_F(MetaScreensTest, ASkinBoughtOnceIsNotPaidForAgain) {
    StartToHome();
    // Enough for the skin four times over, so a second charge would not be stopped by a lack of
    // coins.
    SetCoins(1000);
    UISkinItem* item = ctl->uiSkin->mSkinItemList[10].get();  // 250 coins
    ctl->uiSkin->Show(false);
    Frames(2);
    item->UnlockSkin();
    UITipSkinPayConfirm* confirm = ctl->uiSkinPayConfirm.get();
    ASSERT_TRUE(confirm);
    // Two taps on the button before the pop-up has gone.
    confirm->PayConfirm();
    // No frame runs between the two calls, so the pop-up still exists and the second call reaches
    // the same code as the first.
    confirm->PayConfirm();
    Settle();
    // One payment of 250 leaves 750; a second would leave 500.
    EXPECT_EQ(Coins(), 750);
    EXPECT_EQ(DataTheme::Instance()->GetCurrentThemeId(), 10);
    // Its owned look puts it in use again without a charge.
    ctl->uiSkin->mSkinItemList[0]->Select();
    // Skin 0 was selected just before, so skin 10 is merely owned now. Select on an owned skin
    // puts it in use directly, without going through the confirmation.
    item->Select();
    EXPECT_EQ(Coins(), 750);
    EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(0), DataTheme::Owned);
}

// The parameter is the player's answer: true taps Yes, false closes the pop-up.
class NewSkinTest : public MetaScreensTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NewSkinTest, WinningTheTenthLevelOffersTheSkinItGrants) {
    const bool accept = GetParam();
    StartToHome();
    auto* progress = DataProgress::Instance();
    // Completes the nine levels before the one under test. Level indexes start at 0, so entry 9 of
    // the level data is the tenth level.
    for (int i = 0; i < 9; ++i) progress->CompleteGameLevel(0, i, 3, 100);
    ctl->SetCurrentGameLevel(DataLevelManager::Instance()->GetAllLevelData()[9]);
    UIGameLevel* screen = ctl->uiGameLevel.get();
    screen->Show(false);
    Frames(2);
    // Waits until the board stands still and no pop-up is left over the screen, for at most 400
    // frames. Pop-ups are closed on each pass and not just once, because one may open while the
    // board is still moving in.
    for (int i = 0; i < 400 && (screen->GetBoardMoving() || !screen->LiveFloatSonDialogs().empty()); ++i) {
        ClosePopups(screen);
        Frames(1);
    }
    screen->mBoard->mCurrentScore = 900;
    // The win is called directly, with a score set by hand, so the test does not depend on aiming
    // or on how the bricks fall.
    screen->GameWin();
    Frames(1);
    ASSERT_TRUE(ctl->uiLevelWin);
    // The reward bar fills first; the pop-up follows it.
    for (int i = 0; i < 600 && !ctl->uiNewSkin; ++i) Frames(1);
    // The wait before this is limited to 600 frames, so if the pop-up never comes the assertion
    // fails and the test does not hang.
    UITipNewSkin* tip = ctl->uiNewSkin.get();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->IsShow());
    EXPECT_EQ(tip->mThemeId, 3);
    EXPECT_EQ(tip->mBallImage->sprite, ctl->mSkins[3]);
    // Owned before any answer is given. Closing therefore keeps the skin but leaves skin 0 in use,
    // while Yes only changes which of the two is worn.
    EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(3), DataTheme::Owned);
    Click(tip->node(), accept ? "Box/Yes" : "Box/Close");
    Settle();
    EXPECT_FALSE(ctl->uiNewSkin);
    EXPECT_EQ(DataTheme::Instance()->GetCurrentThemeId(), accept ? 3 : 0);
    EXPECT_EQ(DataTheme::Instance()->GetDataThemeState(3), accept ? DataTheme::InUse : DataTheme::Owned);
}

INSTANTIATE_TEST_SUITE_P(YesOrClose, NewSkinTest, ::testing::Bool());

// ---- quests

TEST(QuestRows, ProgressTextBarAndLook) {
    // A row needs only the engine, the resources and a parent node, so this test builds those
    // itself without the main scene.
    engine::Engine eng;
    ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));
    engine::Node* parent = eng.SceneRoot()->CreateChild("List");
    UIQuestItem* row = UIQuestItem::Create(parent);
    ASSERT_TRUE(row);
    struct Case {
        int id, completed;
        const char* text;
        float width;
        int done;
    };
    // Covers both ends of a row. Row 4 at 250 of 300 fills 350 * 250 / 300 = 291.667, row 3 at 250
    // is capped to 200/200 with a full bar, and a count of -5 is shown as 0. One row object is
    // used for all the cases, so going from a finished case to an unfinished one also proves that
    // the done look is taken away again.
    for (const Case& c : {Case{0, 0, "0/20", 0.f, 0}, Case{11, 0, "0/1000", 0.f, 0}, Case{4, 250, "250/300", 291.667f, 0},
                          Case{3, 250, "200/200", 350.f, 1}, Case{0, 20, "20/20", 350.f, 1},
                          Case{11, 1000, "1000/1000", 350.f, 1}, Case{1, -5, "0/50", 0.f, 0}}) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.completed);
        row->SetData(c.id, c.completed);
        EXPECT_EQ(row->mProcessText->GetText(), c.text);
        EXPECT_NEAR(row->mProcessTransform->Size().x, c.width, 0.01f);
        EXPECT_EQ(row->GetCurrentAchievement(), c.done);
        EXPECT_EQ(row->mComplete->ActiveSelf(), c.done == 1);
        EXPECT_EQ(row->mUnComplete->ActiveSelf(), c.done == 0);
    }
    row->SetData(2, 0);
    EXPECT_EQ(row->mQuestName->GetText(), "(Solve  100  Levels)");
}

// ---- options

TEST(FeedbackMail, AddressPerPlatformWithEscapedSubject) {
    // A space must become %20 and not a plus sign, which a mail program may show literally.
    EXPECT_EQ(UIOption::MyEscapeURL("Pelloria For iOS"), "Pelloria%20For%20iOS");
    // These characters separate or join the parts of a query, so left unescaped they would cut the
    // subject short.
    EXPECT_EQ(UIOption::MyEscapeURL("a+b&c=d?"), "a%2Bb%26c%3Dd%3F");
    EXPECT_EQ(UIOption::MyEscapeURL(""), "");
    struct Case {
        engine::PlatformProfile profile;
        const char* subject;
    };
    for (const Case& c : {Case{engine::PlatformProfile::Android, "Pelloria%20For%20Android"},
                          Case{engine::PlatformProfile::Ios, "Pelloria%20For%20iOS"},
                          Case{engine::PlatformProfile::Desktop, "Pelloria"}}) {
        SCOPED_TRACE(c.subject);
        // The profile belongs to the whole process and is changed for each case; Reset after the
        // loop restores it for later tests.
        engine::Platform::SetProfile(c.profile);
        const std::string address = UIOption::FeedbackAddress();
        EXPECT_EQ(address.substr(0, 7), "mailto:");
        // The subject is matched together with the &body= that follows it. On the desktop this
        // proves that no platform is added, since the shorter name alone would also match the
        // start of the phone subjects.
        EXPECT_NE(address.find(std::string("?subject=") + c.subject + "&body="), std::string::npos) << address;
        EXPECT_TRUE(engine::Platform::IsAllowedURL(address));
    }
    engine::Platform::Reset();
}

TEST_F(MetaScreensTest, OptionsSwitchesAndTheirSideEffects) {
    StartToHome();
    auto* ads = AdSdk::Instance();
    // The ad layer's mute flag is shared and may have any value from earlier, so it is cleared
    // here to make the next change visible.
    ads->mute = false;
    ctl->ShowOption();
    Settle();
    auto* option = dynamic_cast<UIOption*>(ctl->uiOption.get());
    ASSERT_TRUE(option);
    EXPECT_FALSE(option->mGDPRBtn->ActiveSelf());
    ASSERT_TRUE(option->ToggleSound && option->ToggleMusic && option->ToggleDrag);
    EXPECT_TRUE(option->ToggleSound->IsOn());

    // Sound off mutes the ad layer; back on does not unmute it from here.
    option->ToggleSound->SetIsOn(false);
    EXPECT_FALSE(DataSetting::Instance()->GetGameSound());
    EXPECT_TRUE(ads->mute);
    // Cleared by hand, so the check after switching the sound on shows that this direction leaves
    // the flag alone.
    ads->mute = false;
    option->ToggleSound->SetIsOn(true);
    EXPECT_TRUE(DataSetting::Instance()->GetGameSound());
    EXPECT_FALSE(ads->mute);

    option->ToggleMusic->SetIsOn(false);
    EXPECT_FALSE(DataSetting::Instance()->GetGameMusic());
    // The flag was false before this switch, so it is the music going off that sets it, even with
    // the sound still on.
    EXPECT_TRUE(ads->mute);

    // Drag off explains the point mode (tab 1).
    option->ToggleDrag->SetIsOn(false);
    EXPECT_FALSE(DataSetting::Instance()->GetGameDragMode());
    ASSERT_TRUE(ctl->uiDrag);

    // The platform keeps a list of opened addresses. Emptying it first lets the count of one prove
    // that Contact opens a single address.
    engine::Platform::ClearOpenedURLs();
    option->Contact();
    ASSERT_EQ(engine::Platform::OpenedURLs().size(), 1u);
    EXPECT_EQ(engine::Platform::OpenedURLs()[0], UIOption::FeedbackAddress());
}

// ---- rating

TEST(RateRule, EveryNthAskingUntilAnswered) {
    TempDataDir dir;
    engine::Engine eng;
    struct Case {
        int ratePop;
        std::vector<bool> shown;  // seven askings
    };
    // With 3 the prompt comes on the third and sixth askings, with 1 on each of them. Zero and
    // negative values mean never, and zero must not end up as a divisor.
    for (const Case& c : {Case{0, {false, false, false, false, false, false, false}},
                          Case{-2, {false, false, false, false, false, false, false}},
                          Case{3, {false, false, true, false, false, true, false}},
                          Case{1, {true, true, true, true, true, true, true}}}) {
        SCOPED_TRACE(c.ratePop);
        // The controller is one object for the whole process, so its saved record and its values
        // in memory are both put back before each case. Otherwise the count of the previous case
        // would shift the schedule.
        engine::PrefStore::Instance().DeleteKey(RateController::SaveName);
        auto* rate = RateController::Instance();
        rate->SetRated(false);
        const_cast<RateCtrlSaveDate&>(rate->Record()).askedRateTime = 0;
        // The source refers to the loop's current case by reference, so it has to be set anew on
        // each pass and removed after the loop.
        RateController::SetRatePopSource([&] { return c.ratePop; });
        for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(rate->IsShowRate(), c.shown[i]) << "asking " << i + 1;
        EXPECT_EQ(rate->Record().askedRateTime, 7) << "counted even when it never shows";
        // An answer of zero stars counts as an answer too.
        rate->Rate(0);
        EXPECT_TRUE(rate->rated());
        // These would be askings 8 to 13. With 3 the ninth and twelfth would be due, and with 1
        // all six, so the silence comes from the answer and not from the schedule.
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(rate->IsShowRate());
        EXPECT_EQ(rate->Record().askedRateTime, 7) << "no more counting once answered";
        EXPECT_EQ(engine::PrefStore::Instance().GetString(RateController::SaveName),
                  R"({"askedRateTime":7,"isRated":true})");
    }
    RateController::SetRatePopSource(nullptr);
}

TEST_F(MetaScreensTest, RatingAnswersPayFiveCoinsAndGoodOnesOpenTheStore) {
    StartToHome();
    struct Case {
        int stars;  // 0: the close button, -1: the back key
        int coins;
        bool store;
    };
    for (const Case& c : {Case{1, 5, false}, Case{3, 5, false}, Case{4, 5, true}, Case{5, 5, true}, Case{0, 0, false},
                          Case{-1, 0, false}}) {
        SCOPED_TRACE(c.stars);
        // The previous case has left the player marked as having answered, so the mark is taken
        // back before the next one.
        RateController::Instance()->SetRated(false);
        engine::Platform::ClearOpenedURLs();
        const int before = Coins();
        ctl->ShowRate();
        Settle();
        auto* tip = dynamic_cast<UITipRate*>(ctl->uiRate.get());
        ASSERT_TRUE(tip);
        ASSERT_TRUE(tip->init);
        // Stars are counted from 1 in the cases but from 0 in the list, so four stars tap entry 3.
        if (c.stars > 0) TapOn(tip->mStars[size_t(c.stars - 1)]->node());
        else if (c.stars == 0) Click(tip->node(), "Box/Close");
        else {
            eng.GetInput().InjectBackKey();
            Frames(1);
        }
        Settle();
        EXPECT_FALSE(ctl->uiRate);
        // Closing or going back pays nothing but still counts as an answer, so the player is not
        // asked again.
        EXPECT_TRUE(RateController::Instance()->rated());
        EXPECT_EQ(Coins(), before + c.coins);
        const auto urls = engine::Platform::OpenedURLs();
        // Only four and five stars lead to the store; one and three pay the same five coins and
        // stay in the game.
        EXPECT_EQ(!urls.empty(), c.store);
        if (c.store) EXPECT_EQ(urls[0], "market://details?id=" + engine::Platform::PackageIdentifier());
    }
}

// In a browser the phone profile plays on, but there is no store app: a good rating pays as on the
// phone and, as on the desktop, opens nothing.
TEST_F(MetaScreensTest, WithoutAStoreAppAGoodRatingPaysAndOpensNothing) {
    StartToHome();
    // A setting of the whole process. It is switched back before the final checks, so a failing
    // check cannot leave it off for later tests.
    engine::Platform::SetStoreAppAvailable(false);
    RateController::Instance()->SetRated(false);
    engine::Platform::ClearOpenedURLs();
    const int before = Coins();
    ctl->ShowRate();
    Settle();
    auto* tip = dynamic_cast<UITipRate*>(ctl->uiRate.get());
    ASSERT_TRUE(tip);
    // The last star is the best rating, which would open the store if there were one.
    TapOn(tip->mStars.back()->node());
    Settle();
    engine::Platform::SetStoreAppAvailable(true);
    EXPECT_TRUE(RateController::Instance()->rated());
    EXPECT_EQ(Coins(), before + 5);
    EXPECT_TRUE(engine::Platform::OpenedURLs().empty());
}

TEST_F(MetaScreensTest, AStarRowOfAnotherLengthDoesNothing) {
    StartToHome();
    auto* tip = UIDialog::Create<UITipRate>(ctl->canvas.get(), "UITipRate");
    ASSERT_TRUE(tip);
    engine::Ref<engine::Toggle> fifth = tip->mStars.back();
    // Must happen before the pop-up is shown, so that it finds four stars where five belong. It
    // then leaves init false and ignores taps.
    tip->mStars.pop_back();
    tip->Show(false);
    Frames(2);
    EXPECT_FALSE(tip->init);
    const int before = Coins();
    TapOn(tip->mStars[0]->node());
    // Thirty frames give a wrongly accepted rating time to pay and to close the pop-up.
    Frames(30);
    EXPECT_TRUE(tip->IsShow());
    EXPECT_EQ(Coins(), before);
    EXPECT_FALSE(RateController::Instance()->rated());
}

// ---- reward records

TEST_F(MetaScreensTest, DamagedRewardRecordsAreRepairedWithoutPayingTwice) {
    // This test does not start the game to home. The clock and the damaged records have to be in
    // place before DataUser and DataLogin are first asked for and read them.
    engine::WallClock::Set(engine::WallClock::LocalMoment(2027, 0, 5, 9));
    auto& prefs = engine::PrefStore::Instance();
    prefs.SetString("UserData", R"({"coins":10,"timeToGetFreeGift":999999,"lastDateTime":100})");
    prefs.SetString("SevenDaysLogin", R"({"currentLoginDate":4,"continuousLoginDays":9})");
    // Capturing begins before the managers are created, so what they log while repairing the
    // records is caught.
    CapturedLog log;
    DataUser* user = DataUser::Instance();
    // A wait longer than four hours is cut to four hours; a mark ahead of the clock counts no time and
    // stays, so the time up to it is not counted again when the clock comes back.
    EXPECT_EQ(user->GetTimeGetGift(50), DataUser::FreeGiftWait);
    EXPECT_EQ(user->GetUserData().lastDateTime, 100);
    EXPECT_EQ(user->GetTimeGetGift(40), DataUser::FreeGiftWait);
    // The mark is still 100, so at 140 only the 40 seconds beyond it count and 14360 of 14400
    // remain. Had the mark followed the clock back to 40, the whole 100 seconds would have been
    // taken off.
    EXPECT_EQ(user->GetTimeGetGift(140), DataUser::FreeGiftWait - 40);
    // A day count beyond seven starts the run again.
    EXPECT_EQ(DataLogin::Instance()->PendingLoginDay(), 1);
    // A repair must leave a trace in the log.
    EXPECT_FALSE(log.lines.empty());
}

}  // namespace
