// The rolling number: stepping, the digits it shows and how they slide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/Engine.h"
#include "engine/Template.h"
#include "play/pieces/TextScore.h"

using engine::Json;
using engine::Node;
using engine::Text;

namespace {

// Five digit texts of 30 x 40 with their spares, as a number display in a scene would have them.
TextScore* MakeDisplay(engine::Engine& eng) {
    Json doc = {{"name", "Coins"}, {"rect", {{"size", {150, 40}}}}};
    Json active = Json::array(), spare = Json::array(), children = Json::array();
    for (int i = 0; i < 5; ++i) {
        const std::string d = "D" + std::to_string(i), s = "S" + std::to_string(i);
        active.push_back(d);
        spare.push_back(s);
        for (const auto& name : {d, s})
            children.push_back({{"name", name},
                                {"rect", {{"pos", {-60 + 30 * i, 0}}, {"size", {30, 40}}}},
                                {"components", {{{"type", "Text"}, {"text", "0"}}}}});
    }
    doc["components"] = {{{"type", "TextScore"}, {"_activeNumbers", active}, {"_unactiveNumbers", spare}}};
    doc["children"] = children;
    Node* n = engine::InstantiateJson(doc, eng.SceneRoot(), "coins");
    return n ? n->GetComponent<TextScore>() : nullptr;
}

// What the player sees: per digit, the text standing in the display's row.
std::string Visible(const TextScore& t) {
    std::string out;
    for (size_t i = 0; i < t._activeNumbers.size(); ++i) {
        const Text* a = t._activeNumbers[i].get();
        const Text* s = t._unactiveNumbers[i].get();
        out += a->node()->AnchoredPosition().y == 0 ? a->GetText() : s->node()->AnchoredPosition().y == 0 ? s->GetText() : "?";
    }
    return out;
}

// Runs frames until the roll ends, recording every number it stepped through.
std::vector<int> RollToEnd(engine::Engine& eng, TextScore& t) {
    std::vector<int> steps{t._currentNumber};
    for (int i = 0; i < 600 && t.IsRolling(); ++i) {
        eng.RunFrames(1);
        if (t._currentNumber != steps.back()) steps.push_back(t._currentNumber);
    }
    return steps;
}

}  // namespace

TEST(TextScore, DigitsFromTheRightWithLeadingZeros) {
    struct Case {
        int v, n;
        std::string shown;
    } cases[] = {{999, 5, "00999"}, {1200, 5, "01200"}, {0, 3, "000"}, {123456, 5, "23456"}, {-25, 4, "0-25"}};
    for (const auto& k : cases) {
        std::string s;
        for (int i = 0; i < k.n; ++i) s += TextScore::DigitAt(k.v, i, k.n);
        EXPECT_EQ(s, k.shown) << k.v;
    }
}

TEST(TextScore, CountingUpFrom999To1200) {
    TempDataDir data;
    engine::Engine eng;
    TextScore* t = MakeDisplay(eng);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->_numberSize, engine::Vec2(30, 40));
    int completed = 0;
    t->OnCompleteCallback = [&completed] { ++completed; };

    t->Change(999, 1200);
    EXPECT_EQ(t->_numSpeed, 7);
    EXPECT_EQ(Visible(*t), "00999") << "the old number stands until the slides move it";
    EXPECT_EQ(t->ShownDigits(), "01006") << "the first step is taken at once";

    Text* keptTop = t->_activeNumbers[0].get();
    eng.RunFrames(2);
    // The thousands digit slides up: the new "1" comes from below, the old "0" leaves upwards.
    EXPECT_LT(t->_activeNumbers[1]->node()->AnchoredPosition().y, 0);
    EXPECT_GT(t->_unactiveNumbers[1]->node()->AnchoredPosition().y, 0);
    EXPECT_EQ(t->_activeNumbers[1]->GetText(), "1");
    // The leading digit does not change, so it does not move.
    EXPECT_EQ(t->_activeNumbers[0].get(), keptTop);
    EXPECT_EQ(keptTop->node()->AnchoredPosition().y, 0);

    const double start = eng.Time();
    const auto steps = RollToEnd(eng, *t);
    ASSERT_EQ(steps.size(), 29u);
    for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i], 1006 + 7 * int(i));
    EXPECT_EQ(steps.back(), 1200);
    EXPECT_NEAR(eng.Time() - start, 28 * 0.05, 0.1);
    EXPECT_EQ(completed, 1);
    eng.RunFrames(5);
    EXPECT_EQ(Visible(*t), "01200");
    EXPECT_EQ(t->ShownDigits(), "01200");
}

TEST(TextScore, CountingDownSlidesDigitsDownwards) {
    TempDataDir data;
    engine::Engine eng;
    TextScore* t = MakeDisplay(eng);
    ASSERT_NE(t, nullptr);
    t->Change(1200, 600);
    EXPECT_EQ(t->_numSpeed, -20);
    EXPECT_EQ(t->ShownDigits(), "01180");
    eng.RunFrames(2);
    // Hundreds 2 -> 1: the new digit comes from above.
    EXPECT_GT(t->_activeNumbers[2]->node()->AnchoredPosition().y, 0);
    EXPECT_LT(t->_unactiveNumbers[2]->node()->AnchoredPosition().y, 0);
    const auto steps = RollToEnd(eng, *t);
    EXPECT_EQ(steps.size(), 30u);
    EXPECT_EQ(steps.back(), 600);
    eng.RunFrames(5);
    EXPECT_EQ(Visible(*t), "00600");
}

TEST(TextScore, RepeatedAndContinuedChanges) {
    TempDataDir data;
    engine::Engine eng;
    TextScore* t = MakeDisplay(eng);
    ASSERT_NE(t, nullptr);

    // The same change again while it runs does not restart it.
    t->Change(999, 1200);
    eng.RunFrames(12);
    const int at = t->_currentNumber;
    ASSERT_GT(at, 1006);
    t->Change(999, 1200);
    EXPECT_EQ(t->_currentNumber, at);

    // A change from the running target the same way continues from where the number is.
    t->Change(1200, 2400);
    EXPECT_EQ(t->_fromNumber, 999);
    EXPECT_EQ(t->_toNumber, 2400);
    EXPECT_EQ(t->_numSpeed, 47);  // ceiling of 1401 / 30
    EXPECT_GT(t->_currentNumber, at);

    // Turning back starts afresh from the given number.
    t->Change(2400, 100);
    EXPECT_EQ(t->_fromNumber, 2400);
    EXPECT_EQ(t->_numSpeed, -76);  // ceiling of -2300 / 30
    EXPECT_EQ(t->_currentNumber, 2400 - 76);
    EXPECT_EQ(RollToEnd(eng, *t).back(), 100);
}
