/*
 * Drives dialog views and pop-ups through engine frames and checks when they show, animate, close,
 * jump and answer the back key. The fixture owns an engine and a full-size canvas; MakeView puts a
 * view on it, AddAnim gives the view tweens, and Frames or Back move time on. Outcomes are read
 * from callbacks set by the test, from the hook counters in Probe and from the view that
 * CurrentTopDialog reports as top. Some effects are due inside the call and others only after a
 * frame, so where a test runs its frames is part of what it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/TweenAnimation.h"
#include "shell/CurrentTopDialog.h"
#include "shell/QZFloatDialog.h"
#include "shell/UIDialog.h"
#include "shell/UIFloatDialog.h"

using engine::Node;
using engine::Ref;
using engine::TweenAnimation;

namespace {

// Counts the hooks the framework calls on a view.
template <class Base>
class Probe : public Base {
public:
    // These overrides replace the base hooks without calling them, so a count is the number of
    // times the framework reached that hook on this view.
    int beforeShow = 0, afterShow = 0, afterClose = 0;
    void BeforeShow() override { ++beforeShow; }
    void AfterShow() override { ++afterShow; }
    void AfterClose() override { ++afterClose; }
};
using ProbeDialog = Probe<UIDialog>;
using ProbePopup = Probe<UIFloatDialog>;

// The engine is a member, so it is already running when SetUp starts and is still alive during
// TearDown.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size and safe-area insets are static platform state. Resetting them both
        // before and after a test keeps the values set by the safe-area test from reaching the
        // others.
        engine::Platform::Reset();
        canvas = eng.SceneRoot()->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
    }
    void TearDown() override { engine::Platform::Reset(); }

    // Adds a stretched child to the canvas and puts the view component on it. The node gets its
    // active state before the component is added, so by default the view starts out on an inactive
    // node and waits for Show.
    template <class T>
    T* MakeView(const std::string& name, bool active = false) {
        Node* n = canvas->CreateChild(name);
        n->SetAnchors({0, 0}, {1, 1});
        n->SetActive(active);
        return n->AddComponent<T>();
    }
    // A scale animation 0 -> 1 on its own child of the view.
    TweenAnimation* AddAnim(UIDialog* view, float duration) {
        // The name takes the list size before the push, giving Anim0, Anim1 and so on. The tween
        // sits on its own node so that its scale can be read apart from the other tweens of the
        // same view.
        Node* n = view->node()->CreateChild("Anim" + std::to_string(view->anims.size()));
        auto* a = n->AddComponent<TweenAnimation>();
        a->type = engine::TweenAnimationType::Scale;
        a->SetFrom(0.f);
        a->SetTo(1.f);
        a->duration = duration;
        a->ease = engine::Ease::Linear;
        view->anims.push_back(a);
        return a;
    }
    QZView* Top() { return CurrentTopDialog::Instance()->GetCurrentTopDialog(); }
    void Frames(int n) { eng.RunFrames(n); }
    // Injects the press first and then runs one frame, because the views look at the key during a
    // frame. Closed pop-ups may be destroyed by the time it returns, so callers watch them through
    // Ref.
    void Back() {
        eng.GetInput().InjectBackKey();
        eng.RunFrames(1);
    }

    engine::Engine eng;
    Node* canvas = nullptr;
};

// Separates the two kinds of notification: callbacks given by the test run inside Show and Close
// and are used up, while the virtual hooks run in a later frame and repeat on every cycle.
TEST_F(DialogTest, ShowWithoutAnimationRunsCallbacksNowAndHooksNextFrame) {
    auto* view = MakeView<ProbeDialog>("View");
    AddAnim(view, 0.3f);  // ignored: no animation asked for
    int beforeCb = 0, afterCb = 0, closeCb = 0;
    view->SetBeforeShowCallback([&] { ++beforeCb; });
    view->SetAfterShowCallback([&] { ++afterCb; });

    view->Show(false);
    EXPECT_TRUE(view->IsShow());
    EXPECT_EQ(Top(), view);
    EXPECT_EQ(beforeCb, 1);
    EXPECT_EQ(afterCb, 1) << "the after-show callback runs in the frame of the show";
    EXPECT_EQ(view->beforeShow, 0);
    EXPECT_EQ(view->afterShow, 0);

    Frames(1);
    EXPECT_EQ(view->beforeShow, 1);
    EXPECT_EQ(view->afterShow, 1);

    // One-shot: a second show and close run the hooks again but not the spent callbacks.
    view->SetAfterCloseCallback([&] { ++closeCb; });
    // The close callback is counted with no frame in between. The view is shown again straight
    // away, so the hooks still due from this close run in the frames that follow the second show.
    view->Close(false);
    EXPECT_FALSE(view->IsShow());
    EXPECT_EQ(closeCb, 1);
    view->Show(false);
    Frames(2);
    view->Close(false);
    Frames(1);
    EXPECT_EQ(beforeCb, 1);
    EXPECT_EQ(afterCb, 1);
    EXPECT_EQ(closeCb, 1);
    EXPECT_EQ(view->beforeShow, 2);
    EXPECT_EQ(view->afterShow, 2);
    // Two closes give two AfterClose calls, although the close callback ran for the first one
    // alone.
    EXPECT_EQ(view->afterClose, 2);
}

TEST_F(DialogTest, AnimationsRunOneAfterAnotherAndCloseInReverse) {
    auto* view = MakeView<ProbeDialog>("View");
    // A braced list is evaluated left to right, so this vector and the view's own list start in
    // the same order. The empty slot goes into the view's list only, which keeps the indexes here
    // at 0, 1 and 2 for the real tweens.
    std::vector<TweenAnimation*> anims = {AddAnim(view, 0.1f), AddAnim(view, 0.2f), AddAnim(view, 0.15f)};
    view->anims.insert(view->anims.begin() + 1, nullptr);  // empty slots are skipped
    auto scale = [&](int i) { return anims[i]->node()->LocalScale().x; };

    // -1 means the callback has not run yet; a frame number is written when it does.
    int afterShowFrame = -1, afterCloseFrame = -1;
    view->SetAfterShowCallback([&] { afterShowFrame = int(eng.FrameCount()); });
    view->SetAfterCloseCallback([&] { afterCloseFrame = int(eng.FrameCount()); });

    // Which animation plays in each frame, and how its value moves.
    auto record = [&](int frames, std::vector<int>& order, float& lastValue, bool& monotonic, bool forward) {
        for (int f = 0; f < frames; ++f) {
            Frames(1);
            int playing = -1, count = 0;
            for (int i = 0; i < 3; ++i)
                if (anims[i]->IsPlaying()) playing = i, ++count;
            ASSERT_LE(count, 1) << "two animations overlap at frame " << eng.FrameCount();
            if (playing < 0) continue;
            if (order.empty() || order.back() != playing) {
                order.push_back(playing);
                // Both start values lie outside the 0 to 1 range of the tweens, so the first
                // sample of a newly started tween passes the direction check whichever way it
                // plays.
                lastValue = forward ? -1.f : 2.f;
            }
            float v = scale(playing);
            // Equal neighbouring samples are allowed; only a step in the wrong direction clears
            // the flag.
            if (forward ? v < lastValue : v > lastValue) monotonic = false;
            lastValue = v;
        }
    };

    view->Show(true);
    EXPECT_EQ(afterShowFrame, -1);
    std::vector<int> showOrder;
    float last = 0;
    bool forwardOk = true;
    record(40, showOrder, last, forwardOk, true);
    EXPECT_EQ(showOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(forwardOk);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(scale(i), 1.f);
    // 0.45 s of animation: the after-show callback comes once the last one has ended, not before.
    ASSERT_GT(afterShowFrame, 0);
    // With frames of 1/60 s, 0.1 + 0.2 + 0.15 = 0.45 s makes 27 frames. The upper bound of 30
    // leaves three frames of slack.
    EXPECT_GE(afterShowFrame, 27);
    EXPECT_LE(afterShowFrame, 30);
    EXPECT_EQ(view->afterShow, 1);

    view->Close(true);
    EXPECT_TRUE(view->IsShow()) << "the view stays up while it animates out";
    std::vector<int> closeOrder;
    bool backwardOk = true;
    record(40, closeOrder, last, backwardOk, false);
    // Closing starts with the last tween and ends with the first, each running from 1 back to 0,
    // so the view ends up in the state from which it can be shown again.
    EXPECT_EQ(closeOrder, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(backwardOk) << "close animations play backwards";
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(scale(i), 0.f);
    EXPECT_GT(afterCloseFrame, afterShowFrame + 26);
    EXPECT_FALSE(view->IsShow());
    EXPECT_EQ(view->afterClose, 1);
}

// A list that holds only empty slots must count as no animation. Show(true) and Close(true) then
// finish inside the call, which is why no frame is run here.
TEST_F(DialogTest, AllSlotsEmptyShowsAtOnce) {
    auto* view = MakeView<ProbeDialog>("View");
    view->anims = {nullptr, nullptr};
    int afterCb = 0;
    view->SetAfterShowCallback([&] { ++afterCb; });
    view->Show(true);
    EXPECT_EQ(afterCb, 1);
    bool closed = false;
    view->SetAfterCloseCallback([&] { closed = true; });
    view->Close(true);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(view->IsShow());
}

// Builds the chain screen, first, second. A pop-up takes the view that is on top at the moment of
// Show as its parent and enters itself in that parent's list, so the order of the Show calls
// decides the shape of the chain.
TEST_F(DialogTest, NestedPopupsRegisterWithTheTopAndBackClosesOnlyTheTopmost) {
    auto* screen = MakeView<ProbeDialog>("Screen");
    screen->Show(false);
    Frames(1);

    auto* first = MakeView<ProbePopup>("First");
    first->Show(false);
    EXPECT_EQ(Top(), first);
    EXPECT_EQ(first->floatParentDialog, screen);
    ASSERT_EQ(screen->LiveFloatSonDialogs(), (std::vector<QZView*>{first}));

    auto* second = MakeView<ProbePopup>("Second");
    second->Show(false);
    EXPECT_EQ(Top(), second);
    EXPECT_EQ(second->floatParentDialog, first);
    EXPECT_EQ(first->LiveFloatSonDialogs(), (std::vector<QZView*>{second}));
    // The second pop-up belongs to the first, not to the screen, so the screen still has one
    // entry.
    EXPECT_EQ(screen->LiveFloatSonDialogs().size(), 1u);
    Frames(1);

    second->Show(false);  // showing the top pop-up again keeps one registration
    EXPECT_EQ(first->LiveFloatSonDialogs(), (std::vector<QZView*>{second}));
    EXPECT_TRUE(second->LiveFloatSonDialogs().empty());
    Frames(1);

    // A closed pop-up is destroyed, which turns its Ref empty. The raw pointers must not be used
    // after that; the screen is different, as it outlives its close and is still read at the end.
    Ref<QZView> secondRef = second, firstRef = first;
    Back();  // the second pop-up has none of its own: it closes; the first has one: it stays
    EXPECT_FALSE(secondRef);
    ASSERT_TRUE(firstRef);
    EXPECT_TRUE(first->IsShow());
    EXPECT_EQ(Top(), first);
    EXPECT_TRUE(first->LiveFloatSonDialogs().empty());
    EXPECT_TRUE(screen->IsShow());

    Back();  // now the first closes, and the screen, which had it open, ignores this press
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(Top(), screen);
    EXPECT_FALSE(screen->HasFloatSonDialog());
    EXPECT_TRUE(screen->IsShow());

    Back();  // a screen without pop-ups closes on back
    EXPECT_FALSE(screen->IsShow());
}

// Views that look at the key only when the test says so, in the order it chooses.
template <class Base>
class ManualBack : public Base {
public:
    void Update() override {}
};

// Whether a view may answer a press is settled by the pop-ups it had when the key came, not by its
// list at the moment it looks. Without that rule one press could close the whole chain from the
// inside out.
TEST_F(DialogTest, OnePressReachesOnlyViewsThatHadNoPopupWhenItCame) {
    auto* screen = MakeView<ManualBack<UIDialog>>("Screen");
    auto* first = MakeView<ManualBack<UIFloatDialog>>("First");
    auto* second = MakeView<ManualBack<UIFloatDialog>>("Second");
    screen->Show(false);
    first->Show(false);
    second->Show(false);
    Frames(1);
    eng.GetInput().InjectBackKey();
    Frames(1);  // the key reads as pressed until the next frame begins
    ASSERT_TRUE(QZView::BackKeyPressed());
    // Innermost first: each close empties its parent's list before the parent looks.
    second->BackKeyCheck();
    // By now the first view's list is empty because the second has closed, yet it must stay open
    // for this press.
    first->BackKeyCheck();
    screen->BackKeyCheck();
    second->BackKeyCheck();  // once per frame
    EXPECT_FALSE(second->IsShow());
    EXPECT_TRUE(first->IsShow());
    EXPECT_TRUE(screen->IsShow());
    EXPECT_EQ(Top(), first);

    // A view shown by the press itself does not see it either.
    auto* late = MakeView<ManualBack<UIFloatDialog>>("Late");
    // No frame has run since the press, so the key still reads as pressed while this pop-up is
    // shown and checked.
    late->Show(false);
    late->BackKeyCheck();
    EXPECT_TRUE(late->IsShow());
}

// A pop-up with an empty BackKeyCheck also shields the screen below it: it stays in the screen's
// list, so the screen does not answer either of the two presses.
TEST_F(DialogTest, ViewsThatIgnoreBackStayOpen) {
    class NoBackPopup : public UIFloatDialog {
    public:
        void BackKeyCheck() override {}
    };
    auto* screen = MakeView<ProbeDialog>("Screen");
    screen->Show(false);
    auto* popup = MakeView<NoBackPopup>("Sticky");
    popup->Show(false);
    Frames(1);
    Back();
    Back();
    EXPECT_TRUE(popup->IsShow());
    EXPECT_TRUE(screen->IsShow());
    EXPECT_EQ(Top(), popup);
}

// A jump started by one pop-up runs in three stages: its brothers are removed at once, then the
// initiator animates out, then the parent screen closes and shows the target.
TEST_F(DialogTest, JumpFromPopupRemovesItsBrothersThenTheScreenJumps) {
    auto* play = MakeView<ProbeDialog>("Play");
    AddAnim(play, 0.2f);
    auto* home = MakeView<ProbeDialog>("Home");
    play->Show(false);
    Frames(1);

    auto* a = MakeView<ProbePopup>("A");
    a->Show(false);
    // Putting the screen back on top makes the next pop-up register with it. Otherwise B would
    // become a child of A, and there would be no brothers to remove.
    CurrentTopDialog::Instance()->SetCurrentTopDialog(play);
    auto* b = MakeView<ProbePopup>("B");
    AddAnim(b, 0.1f);
    b->Show(false);
    CurrentTopDialog::Instance()->SetCurrentTopDialog(play);
    auto* c = MakeView<ProbePopup>("C");
    c->Show(false);
    ASSERT_EQ(play->LiveFloatSonDialogs(), (std::vector<QZView*>{a, b, c}));
    Frames(1);

    int aJump = 0, bJump = 0, homeShown = 0;
    a->SetAfterJumpToCallback([&] { ++aJump; });
    b->SetAfterJumpToCallback([&] { ++bJump; });
    home->SetAfterShowCallback([&] { ++homeShown; });
    Ref<QZView> aRef = a, bRef = b, cRef = c;

    b->JumpTo(home);
    // The brothers go at once, without animation; the initiator animates out.
    EXPECT_FALSE(a->IsShow());
    EXPECT_FALSE(c->IsShow());
    // The after-jump callback also runs for a brother that was removed, not just for the pop-up
    // that started the jump.
    EXPECT_EQ(aJump, 1);
    EXPECT_TRUE(b->IsShow());
    EXPECT_EQ(play->LiveFloatSonDialogs(), (std::vector<QZView*>{b}));
    Frames(1);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(cRef);
    EXPECT_TRUE(bRef);
    EXPECT_TRUE(play->IsShow());
    EXPECT_FALSE(home->IsShow());

    // That makes 10 frames since the jump. At 1/60 s a frame the pop-up needs 6 and the screen 12
    // more, so this point lies between the two ends, at 6 and 18.
    Frames(9);  // 0.1 s: the initiator has gone, and the screen animates out
    EXPECT_FALSE(bRef);
    EXPECT_EQ(bJump, 1);
    // The screen still counts as shown because it is animating out; the target must not appear
    // before that ends.
    EXPECT_TRUE(play->IsShow());
    EXPECT_FALSE(home->IsShow());
    EXPECT_FALSE(play->HasFloatSonDialog());

    // Now 24 frames have passed, beyond the 18 that both animations need together.
    Frames(14);  // 0.2 s more: the screen is closed and the target is up and on top
    EXPECT_FALSE(play->IsShow());
    EXPECT_TRUE(home->IsShow());
    EXPECT_EQ(homeShown, 1);
    EXPECT_EQ(Top(), home);
    EXPECT_EQ(play->afterClose, 1);
}

// A pop-up jump is carried out through the parent screen. With no parent the call changes nothing:
// the pop-up stays open, the target stays hidden and the after-jump callback does not run.
TEST_F(DialogTest, PopupJumpWithoutParentDoesNothing) {
    auto* home = MakeView<ProbeDialog>("Home");
    auto* orphan = MakeView<ProbePopup>("Orphan");
    orphan->Show(false);  // nothing on top: it registers with nothing
    EXPECT_FALSE(orphan->floatParentDialog);
    int jumped = 0;
    orphan->SetAfterJumpToCallback([&] { ++jumped; });
    orphan->JumpTo(home);
    Frames(2);
    EXPECT_TRUE(orphan->IsShow());
    EXPECT_FALSE(home->IsShow());
    EXPECT_EQ(jumped, 0);
    // Closing it signs out of nothing and leaves nothing on top.
    orphan->Close(false);
    EXPECT_EQ(Top(), nullptr);
}

// Closing a view that has a son shows the son, and closing the son shows the parent again. All of
// it happens inside Close, so no frames are run.
TEST_F(DialogTest, SonAndParentNavigation) {
    auto* home = MakeView<ProbeDialog>("Home");
    auto* levels = MakeView<ProbeDialog>("Levels");
    home->Show(false);
    home->SetSonDialog(levels);
    home->Close(false);
    EXPECT_FALSE(home->IsShow());
    EXPECT_TRUE(levels->IsShow());
    EXPECT_EQ(Top(), levels);
    levels->Close(false);  // the son shows its parent again
    EXPECT_TRUE(home->IsShow());
    EXPECT_EQ(Top(), home);
    // The son was cleared by the show: closing home now shows its own parent (none).
    home->Close(false);
    EXPECT_FALSE(home->IsShow());
    EXPECT_FALSE(levels->IsShow());
}

// The inset screen is turned into anchors: a bottom inset of 40 on a height of 1280 gives a
// minimum of 40/1280, and a top inset of 80 gives a maximum of 1200/1280. Pop-ups keep 0 and 1.
TEST_F(DialogTest, SafeAreaIsFittedOnceAndPopupsKeepTheirLayout) {
    engine::Platform::SetScreenSize({720, 1280});
    engine::Platform::SetSafeAreaInsets({80, 40, 0, 0});  // top, bottom
    auto* view = MakeView<ProbeDialog>("View");
    auto* popup = MakeView<ProbePopup>("Popup");
    view->Show(false);
    popup->Show(false);
    EXPECT_TRUE(view->isAdaptive);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMin.x, 0.f);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMin.y, 40.f / 1280.f);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMax.x, 1.f);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMax.y, 1200.f / 1280.f);
    EXPECT_FLOAT_EQ(popup->node()->Rect().anchorMin.y, 0.f);
    EXPECT_FLOAT_EQ(popup->node()->Rect().anchorMax.y, 1.f);

    popup->Close(false);
    view->Close(false);
    // A second fitting would move the lower anchor to 100/2340 and the left one away from 0. The
    // unchanged values below show that the first fitting is kept.
    engine::Platform::SetScreenSize({1080, 2340});
    engine::Platform::SetSafeAreaInsets({0, 100, 20, 20});
    view->Show(false);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMin.y, 40.f / 1280.f);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMax.y, 1200.f / 1280.f);
    EXPECT_FLOAT_EQ(view->node()->Rect().anchorMin.x, 0.f);
}

TEST_F(DialogTest, CloseButtonsClosePopupAndCreateFailsCleanly) {
    auto* screen = MakeView<ProbeDialog>("Screen");
    screen->Show(false);
    Node* n = canvas->CreateChild("WithButton");
    Node* btnNode = n->CreateChild("Close");
    auto* btn = btnNode->AddComponent<engine::Button>();
    // The node is switched off before the component is added, so the view is hidden until Show, as
    // with MakeView.
    n->SetActive(false);
    // Fields are bound before Awake, as the template loader does.
    auto popup = std::make_unique<ProbePopup>();
    // The empty entry checks that a missing button in the list is tolerated.
    popup->mCloseBtn = {btn, nullptr};
    // AddComponent takes over ownership, which leaves the local pointer empty, so the typed
    // pointer is taken from its result.
    auto* p = static_cast<ProbePopup*>(n->AddComponent(std::move(popup)));
    p->Show(false);
    ASSERT_EQ(screen->LiveFloatSonDialogs().size(), 1u);
    btn->Click();
    // The click closes the pop-up within the call. No frame has run since, so the object can still
    // be read here.
    EXPECT_FALSE(p->IsShow());
    EXPECT_FALSE(screen->HasFloatSonDialog());
    EXPECT_EQ(Top(), screen);

    // Counting the children shows that a failed Create leaves no half-built node under the canvas.
    const size_t before = canvas->ChildCount();
    EXPECT_EQ(UIDialog::Create<UIFloatDialog>(canvas, "NoSuchDialogTemplate"), nullptr);
    EXPECT_EQ(QZFloatDialog::Create<QZFloatDialog>(canvas, "NoSuchDialogTemplate"), nullptr);
    EXPECT_EQ(canvas->ChildCount(), before);
}

}  // namespace
