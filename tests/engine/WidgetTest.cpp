// Event routing and the interactive widgets, driven through injected input like a finger would.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/InputField.h"
#include "engine/Layout.h"
#include "engine/Platform.h"
#include "engine/RectMask.h"
#include "engine/SafeArea.h"
#include "engine/ScrollView.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

using namespace engine;

namespace {

// Draws nothing, yet as a Graphic it gives its node a colour and a raycast target, so tests can
// hit and tint a node without any artwork.
struct Panel : Graphic {
    void Draw(RenderContext&) override {}
};

// Receiver for the template test. Describe publishes Count under the string "Count", which is how
// the JSON entry "ClickCounter.Count" reaches a C++ method.
struct ClickCounter : Component {
    int clicks = 0;
    void Count() { ++clicks; }
    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Handler("Count", &ClickCounter::Count);
    }
};

}  // namespace

// The template names this component only by the string "ClickCounter", so the type has to be
// registered by name before the JSON is instantiated.
PELLORIA_COMPONENT(ClickCounter);

namespace {

// Every test gets its own engine, event system and stretched "Screen" node. Nodes placed under
// that node with default anchors are measured from its centre, so a 200 x 100 box at {0, 0} covers
// x -100..100 and y -50..50, and touch points use the same coordinates.
class WidgetFixture : public ::testing::Test {
protected:
    // Install needs a finished engine. Members are built in declaration order, so eng has to stay
    // declared above events.
    WidgetFixture() : events(EventSystem::Install(eng)) {
        screen = eng.SceneRoot()->CreateChild("Screen");
        screen->SetAnchors({0, 0}, {1, 1});
    }
    // Platform state is static and outlives the engine. Without the reset, the insets and screen
    // size set by the safe area test would carry over into the next test.
    ~WidgetFixture() override { Platform::Reset(); }

    // Position is the box's centre relative to the parent's centre. With graphic set to false the
    // node gets no Panel, which is enough for the layout tests, where only rects matter.
    Node* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, bool graphic = true) {
        Node* n = parent->CreateChild(name);
        n->SetSize(size);
        n->SetAnchoredPosition(pos);
        if (graphic) n->AddComponent<Panel>();
        return n;
    }
    // The listener keeps the raw counter pointer, so the counter must stay alive for as long as
    // the button can still be clicked.
    Button* MakeButton(Node* parent, const std::string& name, Vec2 pos, int* clicks) {
        Node* n = Box(parent, name, pos, {200, 100});
        auto* b = n->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Injected touches take effect when a frame runs. Each phase therefore gets a frame of its
    // own, and a test can check the result right after the call. The finger number keeps
    // simultaneous touches apart.
    void Down(Vec2 p, int finger = 0) {
        eng.GetInput().InjectTouch(finger, TouchPhase::Began, p);
        eng.RunFrames(1);
    }
    void Move(Vec2 p, int finger = 0) {
        eng.GetInput().InjectTouch(finger, TouchPhase::Moved, p);
        eng.RunFrames(1);
    }
    void Up(Vec2 p, int finger = 0) {
        eng.GetInput().InjectTouch(finger, TouchPhase::Ended, p);
        eng.RunFrames(1);
    }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }
    // A finger drag in equal steps, one per frame.
    void Drag(Vec2 from, Vec2 to, int steps, bool release = true) {
        Down(from);
        // Starts at 1 because Down has already put the finger at the start point. From y 0 to 30
        // in 3 steps gives moves to 10, 20 and 30, the last one exactly on the target.
        for (int i = 1; i <= steps; ++i) Move(Vec2::Lerp(from, to, float(i) / float(steps)));
        // Without the release, finger 0 stays down, so a test can look at the state in the middle
        // of a drag.
        if (release) Up(to);
    }

    Engine eng;
    EventSystem& events;
    Node* screen;
};

using Widget = WidgetFixture;

TEST_F(Widget, TapFiresClickOncePopupsBlockAndPressesMustEndOnTheButton) {
    int clicks = 0;
    Button* b = MakeButton(screen, "Play", {0, 0}, &clicks);
    Tap({10, 10});
    EXPECT_EQ(clicks, 1);
    // The mouse (and the automation's tap) goes the same way.
    eng.GetInput().InjectMouseButton(0, true, {-50, 20});
    eng.RunFrames(1);
    // The mouse release needs its own frame too, just like a touch: press in one frame, release in
    // the next.
    eng.GetInput().InjectMouseButton(0, false, {-50, 20});
    eng.RunFrames(1);
    EXPECT_EQ(clicks, 2);
    Tap({500, 500});  // beside the button
    EXPECT_EQ(clicks, 2);

    // Pressed on the button, released elsewhere (and the other way round): no click.
    Down({0, 0});
    // The button's top edge is at y 50, so 300 is well outside it. The click needs both ends of
    // the press on the same button.
    Up({0, 300});
    Down({0, 300});
    Up({0, 0});
    EXPECT_EQ(clicks, 2);

    // A pop-up: a later full-screen sibling with a raycast background swallows the tap.
    Node* popup = Box(eng.SceneRoot(), "Popup", {0, 0}, {720, 1280});
    EXPECT_EQ(events.Raycast({0, 0})->node(), popup);
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);
    // A background that is no raycast target blocks nothing.
    popup->GetComponent<Panel>()->raycastTarget = false;
    Tap({0, 0});
    EXPECT_EQ(clicks, 3);
    // Made a raycast target again first, so that the next tap can only get through because the
    // pop-up is inactive.
    popup->GetComponent<Panel>()->raycastTarget = true;
    popup->SetActive(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 4);

    // Not interactable: no press look and no click.
    b->SetInteractable(false);
    Down({0, 0});
    EXPECT_FALSE(b->IsPressed());
    // White is the Panel's untouched colour; a press tint would have darkened it.
    EXPECT_EQ(b->GetComponent<Panel>()->color, Color::White());
    Up({0, 0});
    EXPECT_EQ(clicks, 4);
}

TEST_F(Widget, ButtonTintsAndScalesWhilePressedAndRestores) {
    int clicks = 0;
    Button* b = MakeButton(screen, "Ok", {0, 0}, &clicks);
    b->pressedScale = 0.9f;
    Graphic* g = b->GetComponent<Graphic>();
    // A start colour other than white shows two things: the tint multiplies the graphic's own
    // colour instead of replacing it, and the release brings back that colour and not plain white.
    g->color = {1, 0.5f, 1, 1};
    Down({0, 0});
    EXPECT_TRUE(b->IsPressed());
    // 0.78 is the default pressed tint, so green goes from 0.5 to 0.39.
    EXPECT_NEAR(g->color.g, 0.5f * 0.78f, 1e-5);
    EXPECT_NEAR(b->node()->LocalScale().x, 0.9f, 1e-6);
    Up({0, 0});
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(g->color, (Color{1, 0.5f, 1, 1}));
    EXPECT_EQ(b->node()->LocalScale(), (Vec2{1, 1}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widget, TemplateButtonCallsItsNamedHandler) {
    // The handler sits on the dialog while the button is its child, so the name is resolved on an
    // ancestor. "Ok" is 80 high around y -300 and covers -340..-260: the tap at -300 counts, the
    // one at 0 misses, and the counter ends at 1.
    Json j = Json::parse(R"({
        "name": "Dialog", "rect": {"anchor": "stretch"},
        "components": [ {"type": "ClickCounter"} ],
        "children": [ {"name": "Ok", "rect": {"size": [200, 80], "pos": [0, -300]},
                       "components": [ {"type": "Image"},
                                       {"type": "Button", "onClick": "ClickCounter.Count", "pressedScale": 0.95} ] } ]
    })");
    std::string error;
    Node* dialog = InstantiateJson(j, screen, "test", &error);
    ASSERT_NE(dialog, nullptr) << error;
    Tap({0, -300});
    Tap({0, 0});
    EXPECT_EQ(dialog->GetComponent<ClickCounter>()->clicks, 1);
}

TEST_F(Widget, RaycastIsTopmostFirstAndMasksClipChildren) {
    Node* view = Box(screen, "View", {0, 0}, {400, 400});
    view->AddComponent<RectMask>();
    // Sticks out of the mask at the top.
    Node* tall = Box(view, "Tall", {0, 200}, {100, 400});
    Node* over = Box(view, "Over", {0, 0}, {100, 100});
    // The point lies exactly on Tall's lower edge, and that still counts as a hit. The order is
    // the reverse of drawing: the later sibling first, then the earlier one, then their parent.
    auto hits = events.RaycastAll({0, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]->node(), over);
    EXPECT_EQ(hits[1]->node(), tall);
    EXPECT_EQ(hits[2]->node(), view);
    // Above the mask only the screen-free area remains: the clipped child is not hit.
    EXPECT_TRUE(events.RaycastAll({0, 300}).empty());
    EXPECT_FALSE(events.IsPointerOverUI(Vec2{0, 300}));
    EXPECT_TRUE(events.IsPointerOverUI(Vec2{0, 150}));
    EXPECT_EQ(events.Raycast({0, 150})->node(), tall);
    // The quick topmost search agrees with the full list everywhere.
    Box(tall, "Inner", {0, 150}, {60, 60});
    Box(screen, "Later", {150, 150}, {200, 200});
    // Steps of 25 are exact in float and land on edges as well as inside, such as x 50 (left edge
    // of Later) and x 200 (right edge of the mask). That is where two separate searches would most
    // easily disagree.
    for (float x = -300; x <= 300; x += 25)
        for (float y = -300; y <= 450; y += 25) {
            auto all = events.RaycastAll({x, y});
            EXPECT_EQ(events.Raycast({x, y}), all.empty() ? nullptr : all.front()) << x << "," << y;
        }
}

// Takes clicks and drags on one node (like an aiming pad): a drag must not end in a click.
struct Pad : Component, IPointerClickHandler, IBeginDragHandler, IDragHandler, IEndDragHandler {
    std::vector<std::string> log;
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
    void OnBeginDrag(PointerEventData& e) override {
        // Logs where the finger went down and where it was when the drag was recognised; the two
        // differ because a drag only starts after some movement. The cast to int keeps the log
        // easy to compare.
        log.push_back("begin " + std::to_string(int(e.pressPosition.y)) + " " + std::to_string(int(e.position.y)));
    }
    void OnDrag(PointerEventData& e) override { log.push_back("drag " + std::to_string(int(e.delta.y))); }
    void OnEndDrag(PointerEventData& e) override { log.push_back("end " + std::to_string(int(e.position.y))); }
};

TEST_F(Widget, DragsAndClicksOnOneNodeAreExclusive) {
    Pad* pad = Box(screen, "Pad", {0, 0}, {400, 400})->AddComponent<Pad>();
    Drag({0, 0}, {0, 30}, 3);
    // The first move of 10 already passes the drag threshold, and begin and the first drag arrive
    // in that same frame. Each of the three moves reports its own delta, 30 in total, and no click
    // follows the end.
    EXPECT_EQ(pad->log, (std::vector<std::string>{"begin 0 10", "drag 10", "drag 10", "drag 10", "end 30"}));
    pad->log.clear();
    Tap({0, 0});
    EXPECT_EQ(pad->log, (std::vector<std::string>{"click"}));
    // Two fingers are routed independently.
    pad->log.clear();
    // Finger 2 goes up without having moved and clicks, while finger 1 is still down on the same
    // node. Finger 1 then turns into a drag with a single move of 50, so its three entries come
    // after the click.
    Down({-100, 0}, 1);
    Down({100, 0}, 2);
    Up({100, 0}, 2);
    Move({-100, 50}, 1);
    Up({-100, 50}, 1);
    EXPECT_EQ(pad->log, (std::vector<std::string>{"click", "begin 0 50", "drag 50", "end 50"}));
}

// A paging controller next to a scroll view: takes the drags and passes them on.
struct DragForwarder : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    // Has to be set before the first drag arrives, since the handlers use it without checking.
    ScrollView* scroll = nullptr;
    int drags = 0;
    void OnBeginDrag(PointerEventData& e) override { scroll->BeginDrag(e); }
    void OnDrag(PointerEventData& e) override {
        // Counted so the test can tell that the drags really came through here and not straight to
        // the scroll view.
        ++drags;
        scroll->Drag(e);
    }
    void OnEndDrag(PointerEventData& e) override { scroll->EndDrag(e); }
};

// Scroll view of 400 x 400 over a content column whose top starts at the view's top.
struct ScrollSetup {
    Node* view;
    Node* content;
    ScrollView* scroll;
};

// Builds a view that scrolls vertically only, with a mask and a hittable background so that drags
// on empty space reach it. Contents may be added by the caller afterwards.
ScrollSetup MakeScroll(Node* parent, float contentHeight, ScrollView::MovementType type) {
    ScrollSetup s{};
    s.view = parent->CreateChild("View");
    s.view->SetSize({400, 400});
    s.view->AddComponent<Panel>();
    s.view->AddComponent<RectMask>();
    s.content = s.view->CreateChild("Content");
    // Anchor and pivot at the top centre tie the content's top to the view's top: an anchored y of
    // 0 shows the start, and a larger y scrolls down. Extra height grows downwards. A 1200 high
    // column in the 400 high view scrolls from 0 to 800.
    s.content->SetAnchors({0.5f, 1}, {0.5f, 1});
    s.content->SetPivot({0.5f, 1});
    s.content->SetSize({400, contentHeight});
    s.scroll = s.view->AddComponent<ScrollView>();
    s.scroll->content = s.content;
    s.scroll->horizontal = false;
    s.scroll->movementType = type;
    return s;
}

TEST_F(Widget, DragOnScrollViewMovesContentAndTheButtonUnderTheFingerGetsNoClick) {
    auto s = MakeScroll(screen, 1200, ScrollView::MovementType::Elastic);
    int clicks = 0;
    Button* b = MakeButton(s.content, "Item", {0, -250}, &clicks);
    b->node()->SetAnchors({0.5f, 1}, {0.5f, 1});  // 250 below the content's top: at y -50 on screen
    float y0 = s.content->AnchoredPosition().y;
    // Starts on the button and moves 20 per frame. The finger stays down so that the lost press
    // and the running drag can be checked before the release.
    Drag({0, -50}, {0, 70}, 6, false);
    EXPECT_FALSE(b->IsPressed());  // the drag took the press away
    EXPECT_TRUE(s.scroll->IsDragging());
    // The full 120 counts; nothing is lost to the drag threshold. It stays within the 0..800
    // range, so no elastic resistance reduces it.
    EXPECT_NEAR(s.content->AnchoredPosition().y - y0, 120, 1e-3);
    Up({0, 70});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(s.scroll->IsDragging());

    // A short wobble below the drag threshold is still a tap.
    s.scroll->StopMovement();
    eng.RunFrames(1);
    Vec2 at = b->node()->WorldPosition();
    Down(at);
    // A move of 5 stays below the threshold, whereas the 10 unit steps in the Pad test start a
    // drag.
    Move(at + Vec2{0, 5});
    Up(at + Vec2{0, 5});
    EXPECT_EQ(clicks, 1);

    // With a controller taking the drags, the content moves once per drag, not twice.
    s.scroll->takesPointerDrags = false;
    auto* fwd = s.view->AddComponent<DragForwarder>();
    fwd->scroll = s.scroll;
    // No bounds and no glide, so the content's shift is the finger's path alone: three steps of 20
    // make 60. Had the view handled the drags as well, it would be 120.
    s.scroll->movementType = ScrollView::MovementType::Unrestricted;
    s.scroll->inertia = false;
    float y1 = s.content->AnchoredPosition().y;
    Drag({0, -150}, {0, -90}, 3);
    EXPECT_EQ(fwd->drags, 3);
    EXPECT_NEAR(s.content->AnchoredPosition().y - y1, 60, 1e-3);
}

TEST_F(Widget, InertiaDeceleratesByTheRateAndStops) {
    // Leaves 19600 of travel, so the glide is ended by its deceleration and not by the clamped
    // end, which would upset the ratio checked below.
    auto s = MakeScroll(screen, 20000, ScrollView::MovementType::Clamped);
    Drag({0, -150}, {0, 150}, 5);  // a fast flick upwards
    float v = s.scroll->Velocity().y;
    ASSERT_GT(v, 500);
    // The rate is the share of speed left after one second, so a frame of 1/60 s keeps its 60th
    // root, about 0.967. A speed of 1000 drops to roughly 967 in one frame.
    const float perFrame = std::pow(0.135f, 1.0f / 60.0f);
    float lastY = s.content->AnchoredPosition().y;
    int frames = 0;
    // The limit of 600 frames, ten seconds, keeps a glide that never stops from hanging the test.
    while (s.scroll->Velocity().y != 0 && frames < 600) {
        eng.RunFrames(1);
        ++frames;
        float nv = s.scroll->Velocity().y;
        float y = s.content->AnchoredPosition().y;
        // The last step cuts the small remaining speed to exactly 0 and doesn't follow the ratio,
        // so it is left out.
        if (nv != 0) EXPECT_NEAR(nv / v, perFrame, 1e-4) << "frame " << frames;
        EXPECT_GE(y, lastY);  // keeps gliding the same way
        v = nv;
        lastY = y;
    }
    EXPECT_EQ(s.scroll->Velocity().y, 0);
    EXPECT_LT(frames, 600);
    eng.RunFrames(10);
    EXPECT_EQ(s.content->AnchoredPosition().y, lastY);

    // A deceleration rate of 0 stops a release dead.
    s.scroll->decelerationRate = 0;
    Drag({0, -150}, {0, 150}, 5);
    // Read after the frame that handled the release, so any later change could only come from
    // leftover speed.
    float stopped = s.content->AnchoredPosition().y;
    eng.RunFrames(3);
    EXPECT_EQ(s.content->AnchoredPosition().y, stopped);
}

TEST_F(Widget, ClampedContentStaysInBoundsAndElasticSpringsBack) {
    for (auto type : {ScrollView::MovementType::Clamped, ScrollView::MovementType::Elastic}) {
        SCOPED_TRACE(type == ScrollView::MovementType::Clamped ? "clamped" : "elastic");
        // Each movement type gets a view of its own under a holder, which lets the whole setup be
        // destroyed in one call before the next round.
        Node* holder = screen->CreateChild("Holder");
        auto s = MakeScroll(holder, 1200, type);
        // Size of the gap between content and view: the first term is the gap at the bottom, the
        // second the one at the top. At the start the content spans -1000..200 and the view
        // -200..200, giving max(-800, 0) = 0. With the content pulled down by 50 its top is at 150
        // and the result is 50.
        auto outOfBounds = [&] {
            Rect cb = s.scroll->ContentBounds(), vb = s.scroll->ViewBounds();
            return std::max(cb.y - vb.y, (vb.y + vb.h) - (cb.y + cb.h));
        };
        // Pull the top down, then fling far past the bottom end.
        Drag({0, 0}, {0, -300}, 5, false);
        // Measured while the finger still holds the content; after the release, elastic content
        // would already be on its way back.
        float pulled = outOfBounds();
        Up({0, -300});
        if (type == ScrollView::MovementType::Clamped) EXPECT_LE(pulled, 1e-3);
        else EXPECT_GT(pulled, 10);
        // Two pulls of 380 make 760 of the 800 units of travel, so the fling from the last release
        // has to cover the rest and run into the end.
        Drag({0, -190}, {0, 190}, 3, false);
        Drag({0, -190}, {0, 190}, 3);
        float worst = 0;
        for (int i = 0; i < 180; ++i) {
            eng.RunFrames(1);
            worst = std::max(worst, outOfBounds());
        }
        // Only clamped content must stay inside in every frame. Elastic content may overshoot on
        // the way and just has to be back inside after the 180 frames.
        if (type == ScrollView::MovementType::Clamped) EXPECT_LE(worst, 1e-3);
        EXPECT_LE(outOfBounds(), 0.5f);  // at rest inside
        EXPECT_NEAR(s.scroll->VerticalNormalizedPosition(), 0, 1e-3);  // at the bottom end
        Node::Destroy(holder);
        eng.RunFrames(1);
    }
}

TEST_F(Widget, NormalizedPositionRoundTripsAndZeroIsBottomLeft) {
    auto s = MakeScroll(screen, 1200, ScrollView::MovementType::Clamped);
    s.scroll->horizontal = true;
    // Wider and taller than the 400 x 400 view, leaving 600 to scroll sideways and 800 vertically.
    s.content->SetSize({1000, 1200});
    EXPECT_NEAR(s.scroll->VerticalNormalizedPosition(), 1, 1e-4);  // starts at the top
    for (Vec2 p : {Vec2{0, 0}, Vec2{0.25f, 0.75f}, Vec2{0.5f, 0.5f}, Vec2{1, 0.1f}, Vec2{1, 1}}) {
        s.scroll->SetNormalizedPosition(p);
        Vec2 got = s.scroll->NormalizedPosition();
        EXPECT_NEAR(got.x, p.x, 1e-4);
        EXPECT_NEAR(got.y, p.y, 1e-4);
        // Where the content's edges must be for that position (view spans -200..200).
        Rect cb = s.scroll->ContentBounds();
        // At 0 the left and bottom edges of content and view meet at -200; at 1 the content has
        // moved by the full spare size. For {0.25, 0.75} the content's left edge is at -350 and
        // its bottom edge at -800.
        EXPECT_NEAR(cb.x, -200 - p.x * 600, 1e-2);
        EXPECT_NEAR(cb.y, -200 - p.y * 800, 1e-2);
    }
    // onValueChanged reports the move in the next late update.
    std::vector<Vec2> seen;
    s.scroll->onValueChanged.AddListener([&](Vec2 v) { seen.push_back(v); });
    // The position left by the loop brings no call in this frame. The single entry expected below
    // therefore belongs to the move to 0.5.
    eng.RunFrames(1);
    s.scroll->SetVerticalNormalizedPosition(0.5f);
    eng.RunFrames(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].y, 0.5f, 1e-4);
}

TEST_F(Widget, ToggleGroupSwitchesAndKeepsOneOn) {
    // Paths are relative to the toggle's own node: ".." is the group on the parent, "Check" the
    // child shown while the toggle is on.
    Json j = Json::parse(R"({
        "name": "Tabs", "components": [ {"type": "ToggleGroup"} ],
        "children": [
          {"name": "A", "rect": {"pos": [-200, 0], "size": [100, 100]},
           "components": [ {"type": "Image"}, {"type": "Toggle", "group": "..", "graphic": "Check"} ],
           "children": [ {"name": "Check"} ]},
          {"name": "B", "rect": {"pos": [0, 0], "size": [100, 100]},
           "components": [ {"type": "Image"}, {"type": "Toggle", "group": "..", "graphic": "Check"} ],
           "children": [ {"name": "Check"} ]},
          {"name": "C", "rect": {"pos": [200, 0], "size": [100, 100]},
           "components": [ {"type": "Image"}, {"type": "Toggle", "group": "..", "graphic": "Check"} ],
           "children": [ {"name": "Check"} ]} ]
    })");
    std::string error;
    Node* tabs = InstantiateJson(j, screen, "test", &error);
    ASSERT_NE(tabs, nullptr) << error;
    Toggle* t[3];
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        t[i] = tabs->Child(i)->GetComponent<Toggle>();
        t[i]->onValueChanged.AddListener([&log, i](bool on) { log.push_back(std::string(1, char('A' + i)) + (on ? "+" : "-")); });
    }
    eng.RunFrames(1);  // the group makes sure one is on
    // Six digits: the on state of A, B and C, then whether each check mark is active. Both halves
    // must match, so "100100" means A is on and only its mark shows.
    auto state = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += t[i]->IsOn() ? '1' : '0';
        for (int i = 0; i < 3; ++i) s += tabs->Child(i)->Find("Check")->ActiveSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(state(), "100100");
    log.clear();
    Tap({0, 0});
    EXPECT_EQ(state(), "010010");
    EXPECT_EQ(log, (std::vector<std::string>{"A-", "B+"}));  // the old one goes off first
    // Tapping the toggle that is on would normally switch it off. The group refuses, and as
    // nothing changes no event is logged.
    Tap({0, 0});  // the last one on stays on
    EXPECT_EQ(state(), "010010");
    EXPECT_EQ(log.size(), 2u);
    // A change from code obeys the group as well: B goes off without being tapped.
    t[2]->SetIsOn(true);
    EXPECT_EQ(state(), "001001");

    tabs->GetComponent<ToggleGroup>()->allowSwitchOff = true;
    Tap({200, 0});
    EXPECT_EQ(state(), "000000");
}

TEST_F(Widget, GridAndRowLayoutsPlaceActiveChildren) {
    struct Case {
        const char* name;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        Alignment align;
        int child;
        float minX, maxY;  // expected world rect of the child (group spans -250..250, -300..300)
    };
    // Rows start at x -250 + 20 = -230 and top 300 - 30 = 270, with a pitch of 110 x 100, so child
    // 3 (row 1, column 1) is at -120, 170. The other corner centres a 210 x 280 block for five
    // cells in two columns: child 0 sits bottom right at x 5, top -60. Columns fill upwards three
    // at a time, which puts child 4 second from the bottom on the left, at -105, 40.
    const Case cases[] = {
        {"upper-left rows", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal, Alignment::UpperLeft, 0, -230, 270},
        {"upper-left rows", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal, Alignment::UpperLeft, 3, -120, 170},
        {"upper-left rows", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal, Alignment::UpperLeft, 4, -230, 70},
        {"lower-right columns", GridLayoutGroup::Corner::LowerRight, GridLayoutGroup::Axis::Vertical, Alignment::MiddleCenter, 0, 5, -60},
        {"lower-right columns", GridLayoutGroup::Corner::LowerRight, GridLayoutGroup::Axis::Vertical, Alignment::MiddleCenter, 4, -105, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " child " + std::to_string(c.child));
        Node* g = Box(screen, "Grid", {0, 0}, {500, 600}, false);
        for (int i = 0; i < 6; ++i) g->CreateChild("Cell" + std::to_string(i));
        g->Child(2)->SetActive(false);  // inactive children take no cell
        auto* grid = g->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 80};
        grid->spacing = {10, 20};
        grid->padding = {20, 20, 30, 30};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 2;
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->childAlignment = c.align;
        eng.RunFrames(1);
        // The table counts active children only. Child 2 is inactive, so from there on the node
        // index is one higher: case child 4 is node 5.
        Node* child = g->Child(size_t(c.child < 2 ? c.child : c.child + 1));
        Rect r = child->WorldRect();
        EXPECT_NEAR(r.x, c.minX, 1e-3);
        EXPECT_NEAR(r.y + r.h, c.maxY, 1e-3);
        EXPECT_NEAR(r.w, 100, 1e-3);
        EXPECT_NEAR(r.h, 80, 1e-3);
        Node::Destroy(g);
        eng.RunFrames(1);
    }

    // A centred row of fixed-size children; a column that shares out its height.
    Node* row = Box(screen, "Row", {0, 0}, {500, 100}, false);
    // Widths 100, 50 and 100 plus two gaps of 10 make 270, so the centred row starts at -135; the
    // next items follow at -135 + 110 = -25 and -25 + 60 = 35.
    for (float w : {100.f, 50.f, 100.f}) Box(row, "Item", {0, 0}, {w, 40}, false);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->padding = {10, 10, 10, 10};
    h->spacing = 10;
    h->childAlignment = Alignment::MiddleCenter;
    Node* col = Box(screen, "Column", {0, 0}, {200, 500}, false);
    for (int i = 0; i < 3; ++i) Box(col, "Item", {0, 0}, {10, 10}, false);
    auto* v = col->AddComponent<VerticalLayoutGroup>();
    v->spacing = 20;
    // With control and expand on, the children's own 10 x 10 size no longer matters. They take the
    // full width of 200 and share 500 - 2 * 20 = 460 of height, about 153.3 each.
    v->childControlWidth = v->childControlHeight = v->childForceExpandWidth = v->childForceExpandHeight = true;
    eng.RunFrames(1);
    float xs[] = {-135, -25, 35};
    for (int i = 0; i < 3; ++i) {
        Rect r = row->Child(size_t(i))->WorldRect();
        EXPECT_NEAR(r.x, xs[i], 1e-3) << i;
        EXPECT_NEAR(r.y, -20, 1e-3) << i;
        Rect c = col->Child(size_t(i))->WorldRect();
        EXPECT_NEAR(c.w, 200, 1e-3);
        EXPECT_NEAR(c.h, 460.f / 3, 1e-3);
        EXPECT_NEAR(c.y + c.h, 250 - i * (460.f / 3 + 20), 1e-3);
    }
}

TEST_F(Widget, InputFieldFiltersIntegersAndCutsAtTheCharacterLimit) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* expected;
    };
    using CT = InputField::ContentType;
    // A limit of 0 means no limit. For integers a minus is kept only as the first character, so
    // "-5-5" becomes "-55" and "4-2" becomes "42". Limits count characters and not bytes: the last
    // case keeps two characters of three bytes each.
    const Case cases[] = {
        {CT::IntegerNumber, 0, "12a3", "123"},
        {CT::IntegerNumber, 0, "-5-5", "-55"},
        {CT::IntegerNumber, 0, "4-2", "42"},
        {CT::IntegerNumber, 3, "12345", "123"},
        {CT::Standard, 5, "h\xc3\xa9llo w\xc3\xb6rld", "h\xc3\xa9llo"},  // counted in characters
        {CT::Standard, 0, "a\nb\tc\x7f", "abc"},
        {CT::Standard, 0, "ok\xff!", "ok!"},                             // broken UTF-8 byte dropped
        {CT::Standard, 2, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe6\x97\xa5\xe6\x9c\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Node* n = Box(screen, "Field", {0, 0}, {300, 80});
        auto* label = n->CreateChild("Label")->AddComponent<Text>();
        auto* f = n->AddComponent<InputField>();
        f->textComponent = label;
        f->contentType = c.type;
        f->characterLimit = c.limit;
        int changes = 0;
        f->onValueChanged.AddListener([&](const std::string&) { ++changes; });
        f->SubmitText(c.typed);  // not focused yet: ignored
        EXPECT_EQ(f->GetText(), "");
        Tap({0, 0});
        ASSERT_TRUE(f->IsFocused());
        f->SubmitText(c.typed);
        EXPECT_EQ(f->GetText(), c.expected);
        // One submission gives one notification, however many characters it holds or the filter
        // drops.
        EXPECT_EQ(changes, 1);
        // Programmatic text goes through the same filter.
        f->SetTextWithoutNotify(c.typed);
        EXPECT_EQ(f->GetText(), c.expected);
        // The next case puts its field in the same place, so this one has to be gone before the
        // next tap.
        Node::Destroy(n);
        eng.RunFrames(1);
    }
}

TEST_F(Widget, InputFieldFocusEditingAndEndOfEdit) {
    Node* n = Box(screen, "Field", {0, 0}, {300, 80});
    auto* label = n->CreateChild("Label")->AddComponent<Text>();
    Node* placeholder = n->CreateChild("Placeholder");
    auto* f = n->AddComponent<InputField>();
    f->textComponent = label;
    f->placeholder = placeholder;
    std::vector<std::string> ended;
    f->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    // Gives the later tap something else to hit, well away from the field.
    Box(screen, "Elsewhere", {0, 400}, {300, 80});

    Tap({0, 0});
    EXPECT_TRUE(f->IsFocused());
    EXPECT_EQ(InputField::Focused(), f);
    EXPECT_TRUE(Platform::TextInputActive());
    f->SubmitText("ab\xc3\xa9");
    EXPECT_FALSE(placeholder->ActiveSelf());
    f->ProcessKey(InputField::Key::Backspace);  // removes the whole two-byte character
    EXPECT_EQ(f->GetText(), "ab");
    // Text is inserted at the caret. Home moves it to the front, so "x" lands before "ab" and the
    // caret then stands behind it, at 1.
    f->ProcessKey(InputField::Key::Home);
    f->SubmitText("x");
    EXPECT_EQ(f->GetText(), "xab");
    EXPECT_EQ(f->CaretPosition(), 1);

    Tap({0, 400});  // pressing something else ends the edit
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(InputField::Focused(), nullptr);
    EXPECT_FALSE(Platform::TextInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"xab"}));
    EXPECT_EQ(label->text, "xab");
    EXPECT_FALSE(label->richText);

    // Escape restores the text from before the edit.
    Tap({0, 0});
    // Puts the caret at the end, so the text reads "xabzz" before Escape drops the two new
    // characters.
    f->ProcessKey(InputField::Key::End);
    f->SubmitText("zz");
    f->ProcessKey(InputField::Key::Escape);
    EXPECT_EQ(f->GetText(), "xab");
    EXPECT_EQ(ended.back(), "xab");
    // Unlike SubmitText, this works without focus. An empty text brings the placeholder back.
    f->SetText("");
    EXPECT_TRUE(placeholder->ActiveSelf());
}

TEST_F(Widget, SafeAreaFollowsThePlatformInsets) {
    Node* view = screen->CreateChild("View");
    view->SetAnchors({0, 0}, {1, 1});
    view->AddComponent<SafeArea>();
    eng.RunFrames(1);
    EXPECT_EQ(view->Rect().anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(view->Rect().anchorMax, (Vec2{1, 1}));

    SafeAreaInsets notch;
    // The first number is the top inset, the second the bottom one, as the anchors below show.
    ASSERT_TRUE(Platform::ParseSafeArea("88,68", notch));
    Platform::SetSafeAreaInsets(notch);
    // Insets are in layout units and not in pixels of the screen. Both sizes have the same shape
    // and the layout stays 1280 high, so the anchors stay the same: about 0.053 and 0.931, leaving
    // 1124 of height.
    for (Vec2 screenSize : {Vec2{720, 1280}, Vec2{1080, 1920}}) {
        Platform::SetScreenSize(screenSize);
        eng.RunFrames(1);
        EXPECT_NEAR(view->Rect().anchorMin.y, 68.f / 1280, 1e-6);
        EXPECT_NEAR(view->Rect().anchorMax.y, 1 - 88.f / 1280, 1e-6);
        EXPECT_NEAR(view->Size().y, 1280 - 88 - 68, 1e-3);
    }
}

}  // namespace

namespace {

TEST_F(Widget, RecyclingGridAsksOnlyForShownSlotsAndReusesItems) {
    Node* view = Box(screen, "List", {0, 0}, {600, 600});
    view->AddComponent<RectMask>();
    Node* content = view->CreateChild("Content");
    // Stretched to the view's width and fixed to its top edge, so a change in the content's height
    // moves only its lower end.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    auto* scroll = view->AddComponent<ScrollView>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = ScrollView::MovementType::Clamped;
    auto* grid = view->AddComponent<RecyclingGridList>();
    // Stands in for an item template: the list calls it when it needs a new node, and recycled
    // items don't pass through here.
    grid->itemFactory = [this](const std::string& name, Node* parent) { return Box(parent, name, {0, 0}, {100, 100}); };

    std::vector<int> asked;
    // Announces 1000 slots in 5 columns, while the callback returns null from index 100 on. That
    // null is how the list learns where the records end.
    grid->InitGridView(1000, 5, {20, 20}, {100, 100}, [&](RecyclingGridList& list, int index) -> Node* {
        asked.push_back(index);
        if (index >= 100) return nullptr;  // only a hundred records behind the slots
        Node* item = list.NewListItem("Cell");
        // Renaming a handed-out item must not stop it from being recycled; the limit on created
        // items below would fail otherwise.
        item->SetName("Cell" + std::to_string(index));
        return item;
    });
    // Six rows of 120 reach into a 600 high view (one spare row below).
    auto shown = grid->ShownIndices();
    ASSERT_EQ(shown.size(), 30u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 29);
    // The list fills itself during the init call, before any frame has run, and asks for each
    // visible slot once.
    EXPECT_EQ(asked.size(), 30u);
    Rect r0 = grid->GetShownItemByItemIndex(0)->WorldRect();
    Rect r7 = grid->GetShownItemByItemIndex(7)->WorldRect();  // row 1, column 2
    // Five cells of 100 with four gaps of 20 take 580 of the 600 width, which leaves 10 on either
    // side: -300 + 10 = -290. The top has a margin of 20. Item 7 is two columns right and one row
    // down, so -290 + 240 = -50 and 280 - 120 = 160.
    EXPECT_NEAR(r0.x, -290, 1e-3);
    EXPECT_NEAR(r0.y + r0.h, 280, 1e-3);
    EXPECT_NEAR(r7.x, -50, 1e-3);
    EXPECT_NEAR(r7.y + r7.h, 160, 1e-3);

    // Index 52 is in the middle of its row, yet the whole row moves to the top: 52 / 5 = 10, whose
    // first item is 50. It keeps the 20 margin that row 0 had.
    grid->MovePanelToItemIndex(52);  // row 10 to the top
    Rect r50 = grid->GetShownItemByItemIndex(50)->WorldRect();
    EXPECT_NEAR(r50.y + r50.h, 280, 1e-3);
    EXPECT_EQ(grid->GetShownItemByItemIndex(0), nullptr);
    EXPECT_LE(grid->CreatedItemCount(), 40);  // at most 8 rows (6 in view, a spare either side): rows were reused

    // Scrolling to the records' end finds the grid's real end.
    grid->MovePanelToItemIndex(95);
    eng.RunFrames(2);
    EXPECT_EQ(grid->ItemCount(), 100);
    // A hundred records in rows of 5 make 20 rows of 120, plus the top margin of 20: 2420 in place
    // of the height for 1000 slots.
    EXPECT_NEAR(content->Size().y, 20 + 20 * 120, 1e-3);
    EXPECT_EQ(grid->GetShownItemByItemIndex(100), nullptr);
    EXPECT_NE(grid->GetShownItemByItemIndex(99), nullptr);
    EXPECT_LE(scroll->ContentBounds().y, scroll->ViewBounds().y + 1e-3);  // clamped to the new end

    // Back to the top by the scroll view: the same items come back, nothing new is made.
    int created = grid->CreatedItemCount();
    // Moves the content through the scroll view and not through the list, so the list has to
    // notice the change by itself during the next frame.
    scroll->SetVerticalNormalizedPosition(1);
    eng.RunFrames(1);
    EXPECT_EQ(grid->ShownIndices().front(), 0);
    EXPECT_EQ(grid->CreatedItemCount(), created);

    asked.clear();
    // Asks the callback again for each shown slot so that changed records appear, and fills the
    // requests from items it already has.
    grid->RefreshAllShownItem();
    EXPECT_EQ(asked.size(), grid->ShownIndices().size());
    EXPECT_EQ(grid->CreatedItemCount(), created);
}

}  // namespace
