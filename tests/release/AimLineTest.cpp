/*
 * Aims a line from a gun at a wall above it and checks where its dots or solid bars appear.
 * AimScene builds the nodes and runs two frames, after which a test calls Aim and reads the hit,
 * the segment sizes and the dots at once. The dot sample decides the look: with it both bars are
 * hidden and dots are laid along them, without it the bars stay visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Colliders.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Physics.h"
#include "play/level/UILine.h"

using engine::Node;
using engine::Vec2;

namespace {

// The shooter's line as the play screen's template builds it: a bar with its bounce, a dot sample, and a
// wall on the aim-ray layer above.
struct AimScene {
    engine::Engine eng;
    UILine* line = nullptr;
    Node* first = nullptr;
    Node* second = nullptr;

    explicit AimScene(bool withDot) {
        Node* wall = eng.SceneRoot()->CreateChild("Wall");
        // The wall is 20 high and centred at 610, so its underside lies at 600. The expected
        // distances are worked out from that.
        wall->SetWorldPosition({0, 610});
        wall->SetLayer(engine::PhysicsWorld::kRaycastOnlyLayer);
        wall->AddComponent<engine::BoxCollider2D>(Vec2{2000, 20});
        Node* gun = eng.SceneRoot()->CreateChild("Gun");
        Node* l = gun->CreateChild("Line");
        first = l->CreateChild("First");
        first->SetPivot({0.5f, 0});
        // The height starts at zero because Aim sets it to the distance from the gun to the hit.
        first->SetSize({6, 0});
        first->AddComponent<engine::Image>();
        second = first->CreateChild("Second");
        second->SetAnchors({0.5f, 0}, {0.5f, 0});
        second->SetPivot({0.5f, 0});
        second->SetSize({6, 1500});
        second->AddComponent<engine::Image>();
        line = l->AddComponent<UILine>();
        line->mFirstLineRectTransform = first;
        line->mSecondLineRectTransform = second;
        if (withDot) {
            Node* dot = l->CreateChild("Dot");
            dot->SetSize({14, 14});
            // The alpha of 0.8 comes back below as the expected alpha of every dot before the
            // bounce.
            dot->AddComponent<engine::Image>()->color = {1, 1, 1, 0.8f};
            dot->SetActive(false);
            line->mDot = dot;
        }
        eng.RunFrames(2);  // colliders reach the physics world
    }
    // Inactive children are left out, so dots kept hidden after a longer aim do not count as
    // shown.
    std::vector<Node*> Dots(Node* segment) {
        std::vector<Node*> out;
        for (auto& ch : segment->Children())
            if (ch->Name() == "Dot" && ch->ActiveSelf()) out.push_back(ch.get());
        return out;
    }
};

TEST(AimLine, DotsRunFromTheGunToTheHitAndFadeAlongTheBounce) {
    AimScene s(true);
    struct Case {
        float angle;
        float distance;  // gun to the wall's face along the aim
    };
    // All cases use the same line. The distances run 600, about 693, 600 and about 849, so the
    // second 90 follows a longer aim and would show any dots left over from it.
    const Case cases[] = {{90, 600}, {60, 600 / std::sin(60 * engine::kDeg2Rad)}, {90, 600}, {135, 600 * std::sqrt(2.f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        s.line->Aim(c.angle);
        ASSERT_TRUE(s.line->mHit.has_value());
        EXPECT_NEAR(s.first->Size().y, c.distance, 1);
        // The bars give way to the dots.
        EXPECT_FALSE(s.first->GetComponent<engine::Image>()->Enabled());
        EXPECT_FALSE(s.second->GetComponent<engine::Image>()->Enabled());

        std::vector<Node*> dots = s.Dots(s.first);
        // Half a spacing is taken off first, so the last dot stays at least that far from the
        // wall. With a spacing of 30, a distance of 600 would give 585 / 30, cut to 19 dots, the
        // last at 570.
        EXPECT_EQ(int(dots.size()), int((c.distance - UILine::kDotSpacing / 2) / UILine::kDotSpacing));
        EXPECT_EQ(s.line->ShownDots(false), int(dots.size()));
        const float rad = c.angle * engine::kDeg2Rad;
        for (size_t i = 0; i < dots.size(); ++i) {
            // On the aim, evenly spaced, short of the wall.
            Vec2 p = dots[i]->WorldPosition();
            const float along = UILine::kDotSpacing * float(i + 1);
            EXPECT_NEAR(p.x, std::cos(rad) * along, 0.5f) << i;
            EXPECT_NEAR(p.y, std::sin(rad) * along, 0.5f) << i;
            EXPECT_LT(along, c.distance);
            EXPECT_FLOAT_EQ(dots[i]->GetComponent<engine::Image>()->color.a, 0.8f);
        }

        std::vector<Node*> bounce = s.Dots(s.second);
        // Stops the test here if the bounce is too short, since the first and last dots are read
        // below without another check.
        ASSERT_GE(bounce.size(), 5u);
        EXPECT_EQ(s.line->ShownDots(true), int(bounce.size()));
        for (size_t i = 1; i < bounce.size(); ++i)
            EXPECT_LT(bounce[i]->GetComponent<engine::Image>()->color.a,
                      bounce[i - 1]->GetComponent<engine::Image>()->color.a) << i;
        EXPECT_LT(bounce.back()->GetComponent<engine::Image>()->color.a, 0.1f);
        // Reflected off the wall's underside: the bounce comes back down, mirrored.
        Vec2 hit = s.line->mHit->point;
        Vec2 b = bounce[0]->WorldPosition();
        EXPECT_LT(b.y, hit.y);
        // A level wall turns only the vertical part of the direction, so x carries on as before.
        // The first bounce dot is one spacing past the hit: to the right at 60 degrees, to the
        // left at 135.
        EXPECT_NEAR(b.x - hit.x, std::cos(rad) * UILine::kDotSpacing, 0.5f);
    }
    // A closed line hides its dots with it.
    s.line->Close();
    EXPECT_EQ(s.line->ShownDots(false), 0);
    EXPECT_EQ(s.line->ShownDots(true), 0);
}

TEST(AimLine, WithoutADotSampleTheBarsStaySolid) {
    AimScene s(false);
    s.line->Aim(90);
    ASSERT_TRUE(s.line->mHit.has_value());
    EXPECT_TRUE(s.first->GetComponent<engine::Image>()->Enabled());
    EXPECT_TRUE(s.second->GetComponent<engine::Image>()->Enabled());
    EXPECT_TRUE(s.Dots(s.first).empty());
    EXPECT_EQ(s.line->ShownDots(false), 0);
}

}  // namespace
