/*
 * Opens the pop-up tips through the controller's Show calls, taps their buttons by node path and
 * checks both what each tip shows and what is left once it has gone. A typical pass is open,
 * settle, tap, settle, after which the controller's reference to the tip is empty and the plain
 * screen is the top dialog again. The coins, the sent analytics events and the platform profile
 * are reached through global access points, so the tests set the values they need or compare
 * counts before and after. The last test draws the tips to picture files instead of checking their
 * contents.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "data/DataUser.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "menus/UITipDrag.h"
#include "menus/UITipGuide.h"
#include "menus/UITipPayConfirm.h"
#include "menus/UITipUnlock.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/CurrentTopDialog.h"
#include "shell/UIControl.h"
#include "shell/UIDialog.h"

using engine::Node;

namespace {

// The controller (without its start-up) over a canvas with one full-screen view on top, so that the
// tips register with it as they do over a real screen.
class TipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a controller or canvas that was not built.
        ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));
        Node* root = eng.SceneRoot();
        Node* c = root->CreateChild("UIControl");
        ctrl = c->AddComponent<UIControl>();
        // This has to come before the first frames are run at the end of SetUp, or the start-up
        // would get its chance to run.
        ctrl->SetEnabled(false);
        gUIControl = ctrl;
        canvas = root->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
        ctrl->canvas = canvas;
        Node* s = canvas->CreateChild("Screen");
        s->SetAnchors({0, 0}, {1, 1});
        screen = s->AddComponent<UIDialog>();
        screen->Show(false);
        Frames(2);
    }
    void TearDown() override {
        // The engine is a member of the fixture and is destroyed only after TearDown, so the
        // global is cleared first and does not outlive the controller it points to.
        gUIControl = nullptr;
        engine::Platform::Reset();
    }

    void Frames(int n) { eng.RunFrames(n); }
    // Long enough for any pop-up animation to finish and a closed pop-up to be destroyed.
    void Settle() { Frames(40); }
    // Calls Click on the button component itself instead of sending a touch to a screen position,
    // so it does not tell whether something lies over the button. A failed ASSERT leaves only this
    // helper; the calling test is marked as failed but carries on.
    static void Tap(Node* popup, const std::string& path) {
        Node* n = popup ? popup->Find(path) : nullptr;
        ASSERT_NE(n, nullptr) << path;
        auto* b = n->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    // A missing node or text gives a string that names the path, so the failed comparison in the
    // test says where it looked. The popup itself must not be null.
    static std::string TextAt(Node* popup, const std::string& path) {
        Node* n = popup->Find(path);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<no text at " + path + ">";
    }
    // Empties the balance and then adds the wanted amount, so the result does not depend on what
    // an earlier case left: from 250, asking for 0 takes off 250 and adds nothing.
    static void SetCoins(int coins) {
        auto* user = DataUser::Instance();
        user->ReduceUserCoins(user->GetUserData().coins);
        user->AddUserCoins(coins);
    }
    // Counts all events recorded so far that match both strings exactly. Callers that care about
    // one action take the difference between two counts.
    static int EventCount(const std::string& name, const std::string& value) {
        int n = 0;
        for (auto& [k, v] : AnalyticsManager::Instance()->sentEvents) n += k == name && v == value;
        return n;
    }

    // Declared before the engine, so it is destroyed after it: the temporary folder lasts as long
    // as anything in the scene.
    TempDataDir data;
    engine::Engine eng;
    UIControl* ctrl = nullptr;
    Node* canvas = nullptr;
    UIDialog* screen = nullptr;
};

TEST_F(TipsTest, PaymentNeedsThePriceInCoins) {
    // The price is 100, so 100 and 99 sit on either side of the limit.
    struct Case {
        int coins;
        bool pays;
    } cases[] = {{100, true}, {99, false}, {250, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        SetCoins(c.coins);
        int paid = 0;
        // The callback holds a reference to this pass's counter, so the pop-up must be gone before
        // the pass ends; the clean-up at the bottom sees to that.
        ctrl->ShowPayConfirm("Skip This Level!", 100, [&] { ++paid; });
        UITipPayConfirm* pay = ctrl->uiPayConfirm.get();
        ASSERT_NE(pay, nullptr);
        EXPECT_EQ(TextAt(pay->node(), "Box/Desc"), "Skip This Level!");
        EXPECT_EQ(TextAt(pay->node(), "Box/Price/Value"), "100");
        Settle();

        Tap(pay->node(), "Box/Pay");
        // No frame has run since the first tap, so the raw pointer is still usable. After the next
        // Settle a paid pop-up is destroyed, and the checks go through the controller's references
        // instead.
        Tap(pay->node(), "Box/Pay");  // a second tap while it leaves pays nothing more
        Settle();
        EXPECT_EQ(paid, c.pays ? 1 : 0);
        EXPECT_EQ(bool(ctrl->uiPayConfirm), !c.pays) << "the pop-up stays open when the player cannot pay";
        EXPECT_EQ(bool(ctrl->uiNoStars), !c.pays) << "the no-coins tip opens instead";
        EXPECT_EQ(DataUser::Instance()->GetUserData().coins, c.coins) << "the callback takes the coins, not the tip";

        // Clear the screen for the next case.
        if (ctrl->uiNoStars) ctrl->uiNoStars->Close(false);
        if (ctrl->uiPayConfirm) ctrl->uiPayConfirm->Close(false);
        Settle();
        ASSERT_FALSE(ctrl->uiPayConfirm);
        ASSERT_EQ(CurrentTopDialog::Instance()->GetCurrentTopDialog(), screen);
    }
}

TEST_F(TipsTest, SecondPaymentRequestWhileOneIsOpenIsIgnored) {
    // Enough for either price, so the second callback cannot stay at zero merely for lack of
    // coins.
    SetCoins(500);
    int first = 0, second = 0;
    ctrl->ShowPayConfirm("Double Life!", 50, [&] { ++first; });
    ctrl->ShowPayConfirm("Extra 50 Balls!", 70, [&] { ++second; });
    UITipPayConfirm* pay = ctrl->uiPayConfirm.get();
    ASSERT_NE(pay, nullptr);
    // Counting under the canvas shows that no second pop-up was built, which the controller's
    // single reference could not reveal.
    EXPECT_EQ(canvas->GetComponentsInChildren<UITipPayConfirm>().size(), 1u);
    EXPECT_EQ(TextAt(pay->node(), "Box/Desc"), "Double Life!");
    EXPECT_EQ(TextAt(pay->node(), "Box/Price/Value"), "50");
    Settle();
    pay->PayConfirm();
    Settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// The watch buttons of the no-coins tip and the free-coins offer: off the phone they only close; on
// the phone with no video ready the no-video tip follows once the offer has closed.
TEST_F(TipsTest, WatchButtonsCloseThenOfferTheVideo) {
    struct Case {
        const char* name;
        engine::PlatformProfile platform;
        bool unavailableTip;
    } cases[] = {{"UITipNoStars", engine::PlatformProfile::Desktop, false},
                 {"UITipNoStars", engine::PlatformProfile::Android, true},
                 {"UITipVideoAddHints", engine::PlatformProfile::Ios, false},
                 {"UITipVideoAddHints", engine::PlatformProfile::Android, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + engine::Platform::ProfileName(c.platform));
        engine::Platform::SetProfile(c.platform);
        const bool noStars = std::string(c.name) == "UITipNoStars";
        if (noStars) ctrl->ShowNoStars();
        else ctrl->ShowVideoAddStars();
        // Bound to the controller's own reference, not to the dialog, so it can still be tested
        // for being empty after the dialog is destroyed.
        engine::Ref<UIFloatDialog>& ref = noStars ? ctrl->uiNoStars : ctrl->uiVideoAddHints;
        ASSERT_TRUE(ref);
        Settle();
        // Earlier passes may already have sent this event, so only the growth from here on is
        // compared.
        const int before = EventCount("TallyoClickToWatchVideo", "False");

        Tap(ref->node(), "Box/Watch");
        Frames(2);
        EXPECT_FALSE(ctrl->uiVideoUnavailable) << "nothing opens before the offer has closed";
        Settle();
        EXPECT_FALSE(ref);
        EXPECT_EQ(bool(ctrl->uiVideoUnavailable), c.unavailableTip);
        EXPECT_EQ(EventCount("TallyoClickToWatchVideo", "False") - before, c.unavailableTip ? 1 : 0);
        EXPECT_FALSE(ctrl->uiVideoOpen) << "no video is ever ready without the ad layer";

        if (ctrl->uiVideoUnavailable) {
            Tap(ctrl->uiVideoUnavailable->node(), "Box/OK");
            Settle();
            EXPECT_FALSE(ctrl->uiVideoUnavailable);
        }
        EXPECT_EQ(CurrentTopDialog::Instance()->GetCurrentTopDialog(), screen);
    }
}

TEST_F(TipsTest, GuidePagesStayStillWhileTheGuideAnimatesIn) {
    ctrl->ShowGuide();
    UITipGuide* guide = ctrl->uiGuide.get();
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->mTabs.size(), 4u);
    ASSERT_EQ(guide->mScrollRects.size(), 4u);
    auto scrolling = [&] {
        int on = 0;
        // Each page adds one when its scroll view exists and is enabled. This is the component's
        // own flag, so pages that are hidden count too: four are expected while one page is shown.
        for (auto& s : guide->mScrollRects) on += s && s->Enabled();
        return on;
    };
    auto shownPages = [&] {
        std::vector<int> shown;
        for (size_t i = 0; i < guide->mTabs.size(); ++i)
            if (guide->mTabs[i]->ActiveSelf()) shown.push_back(int(i));
        return shown;
    };
    EXPECT_EQ(shownPages(), std::vector<int>{0});
    // Far fewer frames than the 40 of Settle, so the check falls inside the opening animation.
    Frames(5);
    EXPECT_EQ(scrolling(), 0) << "still animating in";
    Settle();
    EXPECT_EQ(scrolling(), 4);

    // The tab buttons of the template switch the pages.
    const char* tabs[] = {"Box/TabAim", "Box/TabBounce", "Box/TabItems", "Box/TabProps"};
    // The guide starts on page 0 and no page is asked for twice running, so each tap has to change
    // what is shown.
    for (int i : {2, 3, 1, 0}) {
        Tap(guide->node(), tabs[i]);
        EXPECT_EQ(shownPages(), std::vector<int>{i});
    }
    // A page that does not exist leaves every page hidden rather than failing.
    guide->OnClickTab(7);
    EXPECT_TRUE(shownPages().empty());

    // The guide must still close by its button while no page is shown.
    Tap(guide->node(), "Box/OK");
    Settle();
    EXPECT_FALSE(ctrl->uiGuide);
}

TEST_F(TipsTest, DragTipOpensOnTheAskedPageAndUnlockTipShowsTheStars) {
    // Opens on the second page, since a tip that ignored the argument and stayed on the first
    // would pass with 0.
    ctrl->ShowDrag(1);
    UITipDrag* drag = ctrl->uiDrag.get();
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag->mTabs.size(), 2u);
    EXPECT_FALSE(drag->mTabs[0]->ActiveSelf());
    EXPECT_TRUE(drag->mTabs[1]->ActiveSelf());
    ctrl->ShowDrag(0);  // ignored while the tip is open
    EXPECT_TRUE(drag->mTabs[1]->ActiveSelf());
    Settle();
    Tap(drag->node(), "Box/OK");
    Settle();
    EXPECT_FALSE(ctrl->uiDrag);

    ctrl->ShowUnlockStage(30);
    UITipUnlock* unlock = ctrl->uiTipUnlock.get();
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(TextAt(unlock->node(), "Box/Stars/Value"), "30");
    Settle();
    Tap(unlock->node(), "Box/OK");
    Settle();
    EXPECT_FALSE(ctrl->uiTipUnlock);
}

// Pictures of the tips for a person to look at: written only when PELLORIA_SHOT_DIR names a folder.
TEST_F(TipsTest, Screenshots) {
    const char* dir = std::getenv("PELLORIA_SHOT_DIR");
    // GTEST_SKIP returns from the test at once, so no renderer is made in an ordinary run.
    if (!dir) GTEST_SKIP() << "PELLORIA_SHOT_DIR not set";
    auto renderer = engine::Renderer::CreateOffscreen(720, 1280);
    ASSERT_NE(renderer, nullptr);
    renderer->Attach(eng);
    canvas->AddComponent<engine::Image>()->sprite = engine::Res().LoadSprite("Textures/UI/bg_screen").value;
    // Opening and closing are kept as functions because the controller's reference is filled only
    // once the tip is open; each close looks it up at that moment.
    struct Shot {
        const char* file;
        std::function<void()> open, close;
    } shots[] = {
        {"tip_guide_aim.png", [&] { ctrl->ShowGuide(); }, [&] { ctrl->uiGuide->Close(false); }},
        {"tip_guide_bounce.png", [&] { ctrl->ShowGuide(); ctrl->uiGuide->OnClickTab(1); },
         [&] { ctrl->uiGuide->Close(false); }},
        {"tip_guide_items.png", [&] { ctrl->ShowGuide(); ctrl->uiGuide->OnClickTab(2); },
         [&] { ctrl->uiGuide->Close(false); }},
        {"tip_guide_props.png", [&] { ctrl->ShowGuide(); ctrl->uiGuide->OnClickTab(3); },
         [&] { ctrl->uiGuide->Close(false); }},
        {"tip_drag.png", [&] { ctrl->ShowDrag(0); }, [&] { ctrl->uiDrag->Close(false); }},
        {"tip_pay.png", [&] { ctrl->ShowPayConfirm("Continue The Challenge!", 100, {}); },
         [&] { ctrl->uiPayConfirm->Close(false); }},
        {"tip_nostars.png", [&] { ctrl->ShowNoStars(); }, [&] { ctrl->uiNoStars->Close(false); }},
        {"tip_addhints.png", [&] { ctrl->ShowVideoAddStars(); }, [&] { ctrl->uiVideoAddHints->Close(false); }},
        {"tip_videoopen.png", [&] { ctrl->ShowVideoOpen(false); }, [&] { ctrl->uiVideoOpen->Close(false); }},
        {"tip_unavailable.png", [&] { ctrl->ShowVideoUnavailable(); },
         [&] { ctrl->uiVideoUnavailable->Close(false); }},
        {"tip_unlock.png", [&] { ctrl->ShowUnlockStage(45); }, [&] { ctrl->uiTipUnlock->Close(false); }},
    };
    for (auto& s : shots) {
        s.open();
        // The first wait lets the opening animation finish before the picture is taken. The one
        // after closing lets the tip be destroyed, so that it does not appear in the next picture
        // or stand in the way of the next guide page, which uses the same reference.
        Settle();
        std::string error;
        // A picture that cannot be written is reported with its error, and the remaining ones are
        // still tried.
        EXPECT_TRUE(renderer->Screenshot(std::string(dir) + "/" + s.file, &error)) << error;
        s.close();
        Settle();
    }
}

}  // namespace
