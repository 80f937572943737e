/*
 * Instantiates shipped templates and compares the world rectangles of their nodes, so a layout
 * edit that pushes a label, star or button out of place fails here. A test makes a template, finds
 * nodes by path, then checks their rectangles against one another or against fixed distances in
 * canvas units. A Rect's x and y are its lower left corner and y grows upwards, so the gap between
 * two nodes is the upper one's y minus the lower one's y + h.
 */
#include <gtest/gtest.h>

#include <string>

#include "../common/ShippedTemplates.h"
#include "engine/Text.h"

using engine::Node;
using engine::Rect;

namespace {

// Layout checks on the shipped templates, at the reference canvas.
class Looks : public testing_support::ShippedTemplates {
protected:
    // The slack lets rounding pass on all four sides: with the default 0.5, an inner x of -0.4
    // against an outer x of 0 counts as inside, -0.6 does not.
    static bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
        return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
               inner.y + inner.h <= outer.y + outer.h + slack;
    }
    // Width of `t` as drawn in its rect (after best fit).
    static float DrawnWidth(engine::Text* t) {
        // The fitted size is written into the component just for the measurement. Putting the old
        // size back matters, because the check on "7" below compares the fitted size with
        // fontSize.
        const float size = t->fontSize;
        t->fontSize = t->FittedFontSize(t->node()->Size().x);
        const float w = t->PreferredSize().x;
        t->fontSize = size;
        return w;
    }
};

TEST_F(Looks, LevelNumbersStayInsideTheCoinAndStarsInsideTheCell) {
    Node* item = Make("Prefabs/UILevelItem");
    ASSERT_TRUE(item);
    auto* number = item->Find("Number")->GetComponent<engine::Text>();
    ASSERT_TRUE(number);
    const float coinFace = 76;  // the level coin's face inside its rim, in canvas units
    for (const char* text : {"1", "38", "100", "999", "1000"}) {
        SCOPED_TRACE(text);
        number->SetText(text);
        EXPECT_LE(DrawnWidth(number), coinFace);
    }
    // The width checks above would also pass if the fit shrank everything, so a one-digit number
    // must come out at its full size.
    number->SetText("7");
    EXPECT_EQ(number->FittedFontSize(number->node()->Size().x), number->fontSize) << "short numbers keep their size";

    // Stars and their empty slots end at the cell's edge, so the list's top edge never cuts a star of the row above.
    const Rect cell = item->WorldRect();
    for (const char* path : {"Stars/Star0", "Stars/Star1", "Stars/Star2", "Button/Complete/StarSlots/Slot0",
                             "Button/Complete/StarSlots/Slot2", "Button/CompleteColor/StarSlots/Slot1"}) {
        SCOPED_TRACE(path);
        Node* n = item->Find(path);
        ASSERT_TRUE(n);
        EXPECT_TRUE(Inside(n->WorldRect(), cell));
    }
}

TEST_F(Looks, PropsGuideOpeningLevelsStayInsideTheirCards) {
    Node* guide = Make("Prefabs/UITipPropsGuide");
    ASSERT_TRUE(guide);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        Node* card = guide->Find("Box/Row" + std::to_string(row));
        ASSERT_TRUE(card);
        Node* opens = card->Find("Opens");
        ASSERT_TRUE(opens);
        EXPECT_TRUE(Inside(opens->WorldRect(), card->WorldRect()));
        EXPECT_TRUE(Inside(card->Find("Price")->WorldRect(), card->WorldRect()));
        auto* t = opens->GetComponent<engine::Text>();
        for (const char* text : {"From level 15", "From level 100"}) {
            t->SetText(text);
            // One unit of tolerance, for a measured width that lands slightly past the rectangle.
            EXPECT_LE(DrawnWidth(t), opens->Size().x + 1) << text;
        }
    }
}

TEST_F(Looks, PauseCaptionsHaveRoomAboveContinue) {
    Node* pause = Make("Prefabs/UIPause");
    ASSERT_TRUE(pause);
    const Rect cont = pause->Find("Box/Continue")->WorldRect();
    for (const char* toggle : {"Sound", "Music", "Drag"}) {
        SCOPED_TRACE(toggle);
        Node* caption = pause->Find(std::string("Box/Toggles/") + toggle + "/Caption");
        ASSERT_TRUE(caption);
        // If Continue had y = -100 and h = 80, its top would be at -20 and the caption would have
        // to start at 4 or higher.
        const float gap = caption->WorldRect().y - (cont.y + cont.h);
        EXPECT_GE(gap, 24) << "caption bottom to Continue's top";
    }
    // The lowest buttons keep clear of the help row.
    const Rect levels = pause->Find("Box/Quit")->WorldRect();
    const Rect help = pause->Find("Box/Help/HowToPlay")->WorldRect();
    EXPECT_GE(levels.y - (help.y + help.h), 24);
}

TEST_F(Looks, StarBarSlotsSitOnSolidBacksDrawnBeneathThem) {
    Node* screen = Make("Prefabs/UIGameLevel");
    ASSERT_TRUE(screen);
    Node* bar = screen->Find("Hud/StarBar");
    ASSERT_TRUE(bar);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Node* back = bar->Find("Back" + std::to_string(i));
        Node* slot = bar->Find("Slot" + std::to_string(i));
        ASSERT_TRUE(back && slot);
        const Rect b = back->WorldRect(), s = slot->WorldRect();
        EXPECT_NEAR(b.x, s.x, 0.5f);
        EXPECT_NEAR(b.y, s.y, 0.5f);
        EXPECT_NEAR(b.w, s.w, 0.5f);
        // Siblings are drawn in index order, so the lower index puts the back beneath its slot.
        EXPECT_LT(back->SiblingIndex(), slot->SiblingIndex());
    }
    // The coins' add button stays on the screen.
    const Rect add = screen->Find("Hud/Coins/Add")->WorldRect();
    // The canvas is 720 wide with its origin in the centre, so the right edge is at 360.
    EXPECT_LE(add.x + add.w, 360);
}

}  // namespace
