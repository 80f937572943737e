#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../common/ShippedTemplates.h"
#include "services/ads/TestAdNetwork.h"
#include "services/selfpromo/SelfAdWrapper.h"
#include "shell/QZView.h"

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

// The banner sits at the top of the menu screens, which leave it a strip: nothing of theirs lies under
// it, on any shape of screen; home's bottom buttons keep clear of the endless button.
TEST_F(ScreenShapes, MenuScreensLeaveTheTopBannerItsStrip) {
    for (const Vec2 canvas : kCanvases) {
        SCOPED_TRACE(std::to_string(int(canvas.x)) + "x" + std::to_string(int(canvas.y)));
        eng.SetCanvasSize(canvas);
        Node* banner = Make("Prefabs/TestAdBanner");
        ASSERT_TRUE(banner);
        auto* ad = banner->GetComponent<TestAdBanner>();
        ASSERT_TRUE(ad);
        ad->Place(AdViewPosition::Top, {});
        const Rect strip = banner->WorldRect();
        ASSERT_NEAR(strip.y + strip.h, canvas.y / 2, 0.5f) << "the banner sits on the top edge";
        // Networks' banners run a little taller than ours; the strip is what the screens leave.
        ASSERT_LE(strip.h, float(SelfAdWrapper::BANNER_HEIGHT));
        const float stripBottom = canvas.y / 2 - float(SelfAdWrapper::BANNER_HEIGHT);
        for (const char* screen : {"Prefabs/UIHome", "Prefabs/UILevel", "Prefabs/UIMenu", "Prefabs/UISkin"}) {
            SCOPED_TRACE(screen);
            Node* n = Make(screen);
            ASSERT_TRUE(n);
            auto* view = n->GetComponent<QZView>();
            ASSERT_TRUE(view);
            view->bannerStrip = float(SelfAdWrapper::BANNER_HEIGHT);
            view->AdaptiveScreen();
            for (size_t i = 0; i < n->ChildCount(); ++i) {
                Node* child = n->Child(i);
                SCOPED_TRACE(child->Name());
                const Rect r = child->WorldRect();
                EXPECT_LE(r.y + r.h, stripBottom + 0.5f);
            }
            if (std::string(screen) == "Prefabs/UIHome")
                for (const char* path : {"Buttons/Option", "Buttons/AddStars", "Buttons/WatchAds"})
                    EXPECT_FALSE(Overlap(n->Find(path)->WorldRect(), n->Find("Endless")->WorldRect())) << path;
            Node::Destroy(n);
        }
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
