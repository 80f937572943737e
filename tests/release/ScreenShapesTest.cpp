/*
 * Lays templates out on three canvas shapes and checks that neighbouring elements neither collide
 * nor leave the screen. A round sets the canvas size first, then makes the templates, so the
 * rectangles it reads belong to that canvas. The origin is the canvas centre, which puts the edges
 * at plus and minus half its size. Templates are destroyed at the end of a round, before the next
 * size is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../common/ShippedTemplates.h"
#include "services/ads/TestAdNetwork.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// Canvases of the phone, a tall phone (1080 x 2340) and a tablet (1536 x 2048), as the scaler gives them.
const Vec2 kCanvases[] = {{720, 1280}, {720, 1560}, {960, 1280}};

class ScreenShapes : public testing_support::ShippedTemplates {
protected:
    // The comparisons are strict, so rectangles that just touch do not overlap: spans 0 to 10 and
    // 10 to 20 fail the test 10 < 10.
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
};

TEST_F(ScreenShapes, HomeButtonsAndCaptionsStayAboveTheBannerStrip) {
    for (const Vec2 canvas : kCanvases) {
        SCOPED_TRACE(std::to_string(int(canvas.x)) + "x" + std::to_string(int(canvas.y)));
        eng.SetCanvasSize(canvas);
        Node* banner = Make("Prefabs/TestAdBanner");
        Node* home = Make("Prefabs/UIHome");
        ASSERT_TRUE(banner && home);
        auto* ad = banner->GetComponent<TestAdBanner>();
        ASSERT_TRUE(ad);
        ad->Place(AdViewPosition::Bottom, {});
        const Rect strip = banner->WorldRect();
        // The strip's top is worked out from this y, so the test stops here if the banner is
        // elsewhere. On a 1280-high canvas the bottom edge is -640.
        ASSERT_NEAR(strip.y, -canvas.y / 2, 0.5f) << "the banner sits on the bottom edge";
        // Networks' banners run a little taller than ours; keep clear of a 100-unit strip at least.
        const float stripTop = strip.y + std::max(strip.h, 100.f);
        for (const char* path : {"Buttons/Option", "Buttons/Option/Label", "Buttons/AddStars", "Buttons/AddStars/Label",
                                 "Buttons/WatchAds", "Buttons/WatchAds/Label"}) {
            SCOPED_TRACE(path);
            Node* n = home->Find(path);
            ASSERT_TRUE(n);
            // For a strip of 100 units or less on the 1280-high canvas, stripTop is -540 and a
            // button or caption must start at -532 or higher.
            EXPECT_GE(n->WorldRect().y, stripTop + 8);
            EXPECT_FALSE(Overlap(n->WorldRect(), home->Find("Endless")->WorldRect()));
        }
        Node::Destroy(home);
        Node::Destroy(banner);
    }
}

TEST_F(ScreenShapes, EndlessRecallComesInBesideThePropsNotOverThem) {
    for (const Vec2 canvas : kCanvases) {
        SCOPED_TRACE(std::to_string(int(canvas.x)) + "x" + std::to_string(int(canvas.y)));
        eng.SetCanvasSize(canvas);
        Node* screen = Make("Prefabs/UIGameEndless");
        ASSERT_TRUE(screen);
        Node* recall = screen->Find("Recall");
        ASSERT_TRUE(recall);
        recall->SetAnchoredPosition({recall->AnchoredPosition().x, 90});  // where its tween brings it in
        const Rect btn = recall->Find("Btn")->WorldRect();
        EXPECT_LE(btn.x + btn.w, canvas.x / 2) << "on the screen";
        for (const char* prop : {"CutValue", "CutRow", "AddBalls"}) {
            SCOPED_TRACE(prop);
            Node* p = screen->Find(std::string("ToolBar/Props/") + prop);
            ASSERT_TRUE(p);
            EXPECT_FALSE(Overlap(p->WorldRect(), btn));
        }
        // The three props sit centred in the bar.
        const Rect left = screen->Find("ToolBar/Props/CutValue")->WorldRect();
        const Rect right = screen->Find("ToolBar/Props/AddBalls")->WorldRect();
        // Being centred on x = 0 means the left edge and the right edge cancel out: with edges at
        // -200 and 200 the sum is 0.
        EXPECT_NEAR(left.x + right.x + right.w, 0, 0.5f);
        Node::Destroy(screen);
    }
}

}  // namespace
