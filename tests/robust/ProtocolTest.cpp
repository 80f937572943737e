// Automation commands with numbers that do not fit are refused without running any time, and no one
// command runs unbounded time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/Automation.h"
#include "engine/Engine.h"

namespace {

using Json = nlohmann::json;

TEST(Protocol, NumbersThatDoNotFitAreRefused) {
    TempDataDir dir;
    engine::Engine eng;
    engine::Automation automation(eng);
    const std::vector<std::string> refused = {
        R"({"cmd":"frames","n":4294967301})",            // would wrap to 5
        R"({"cmd":"frames","n":2147483648})",            // would wrap negative
        R"({"cmd":"frames","n":18446744073709551615})",  // would read as -1
        R"({"cmd":"frames","n":-1})",
        R"({"cmd":"frames","n":1.5})",
        R"({"cmd":"frames","n":"5"})",
        R"({"cmd":"frames","n":36001})",                 // beyond one command's time
        R"({"cmd":"frames"})",
        R"({"cmd":"seconds","s":2147483648})",
        R"({"cmd":"seconds","s":1e308})",
        R"({"cmd":"seconds","s":-0.5})",
        R"({"cmd":"seconds","s":601})",
        R"({"cmd":"seconds","s":true})",
        R"({"cmd":"pointer","phase":"down","x":1e39,"y":0})",
        R"({"cmd":"tap","x":0,"y":-1e300})",
    };
    for (const std::string& line : refused) {
        SCOPED_TRACE(line);
        const Json a = automation.Handle(line);
        EXPECT_FALSE(a["ok"].get<bool>());
        EXPECT_TRUE(a["error"].is_string());
        EXPECT_EQ(eng.FrameCount(), 0);
    }
    // The limits themselves are accepted.
    Json a = automation.Handle(R"({"cmd":"frames","n":5})");
    EXPECT_TRUE(a["ok"].get<bool>());
    EXPECT_EQ(a["frame"], 5);
    a = automation.Handle(R"({"cmd":"seconds","s":0.5})");
    EXPECT_TRUE(a["ok"].get<bool>());
    EXPECT_EQ(a["frame"], 35);
    a = automation.Handle(R"({"cmd":"frames","n":36000})");
    EXPECT_TRUE(a["ok"].get<bool>());
    EXPECT_EQ(a["frame"], 36035);
}

// The browser's runner starts a command and counts real frames down itself: commands that need frames
// say how many, a tap's finger lifts after the first of its two, and "seconds" ends on the clock.
TEST(Protocol, CommandsStartedApartCountTheirFramesDown) {
    TempDataDir dir;
    engine::Engine eng;
    engine::Automation automation(eng);
    engine::Automation::FrameWait wait;
    auto runUntilDone = [&](double dt) {
        int frames = 0;
        do {
            eng.RunFrame(dt);
            ++frames;
        } while (!automation.AfterFrame(wait) && frames < 1000);
        return frames;
    };

    // No frames needed: the answer at once, nothing to wait for.
    for (const char* line : {R"({"cmd":"tree"})", R"({"cmd":"frames","n":0})", R"({"cmd":"nonsense"})", "not json"}) {
        SCOPED_TRACE(line);
        automation.Begin(line, wait);
        EXPECT_FALSE(wait.Active());
    }
    EXPECT_EQ(eng.FrameCount(), 0);

    automation.Begin(R"({"cmd":"frames","n":3})", wait);
    EXPECT_EQ(runUntilDone(0.05), 3);

    automation.Begin(R"({"cmd":"tap","x":10,"y":20})", wait);
    ASSERT_TRUE(wait.Active());
    eng.RunFrame(0.016);
    EXPECT_TRUE(eng.GetInput().GetMouseButton(0)) << "pressed during the first frame";
    EXPECT_FALSE(automation.AfterFrame(wait));
    eng.RunFrame(0.016);
    EXPECT_FALSE(eng.GetInput().GetMouseButton(0)) << "lifted in the second";
    EXPECT_TRUE(automation.AfterFrame(wait));

    // Real frames of 1/20 s: one second is twenty of them, whatever the frame bound.
    automation.Begin(R"({"cmd":"seconds","s":1})", wait);
    ASSERT_TRUE(wait.Active());
    wait.frames *= 4;
    const double before = eng.UnscaledTime();
    EXPECT_EQ(runUntilDone(0.05), 20);
    EXPECT_NEAR(eng.UnscaledTime() - before, 1.0, 1e-6);
    EXPECT_EQ(automation.TimeAnswer()["frame"], eng.FrameCount());
}

}  // namespace
