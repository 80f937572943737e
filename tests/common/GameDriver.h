#pragma once
// The headless game driven through the automation protocol as a player would: time, taps, the back key,
// the top view and its pop-ups, the node tree. Each test folder's Game adds its own routes on top.
//
//   class Game : public testing_support::GameDriver { ... };
//   Game game(dir);
//   ASSERT_TRUE(game.Tap("Main/Canvas/UIHome/Play") && game.WaitTop("UILevel"));
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace testing_support {

class GameDriver {
public:
    using Json = nlohmann::json;

    explicit GameDriver(std::vector<std::string> args) : process(std::move(args)) {}

    Json Send(const Json& cmd) { return process.Send(cmd); }
    void Seconds(double s) { Send({{"cmd", "seconds"}, {"s", s}}); }
    void Frames(int n) { Send({{"cmd", "frames"}, {"n", n}}); }
    bool Tap(const std::string& path) { return Send({{"cmd", "tap"}, {"path", path}}).value("ok", false); }
    void Back() { Send({{"cmd", "key"}, {"key", "back"}}); }

    std::string Top() {
        Json a = Send({{"cmd", "top"}});
        return a["top"].is_string() ? a["top"].get<std::string>() : "";
    }
    // The pop-ups registered on `view`, by class name.
    Json Popups(const std::string& view) {
        Json a = Send({{"cmd", "top"}});
        return a["popups"].contains(view) ? a["popups"][view] : Json::array();
    }
    // Active nodes below a path, by path.
    std::map<std::string, Json> Tree(const std::string& path) {
        std::map<std::string, Json> out;
        Json a = Send({{"cmd", "tree"}, {"path", path}});
        if (!a.value("ok", false)) return out;
        for (auto& n : a["nodes"]) out[n["path"].get<std::string>()] = n;
        return out;
    }
    // The text a node shows, "<none>" when it is not shown or shows none.
    std::string Text(const std::string& path) {
        auto nodes = Tree(path);
        auto it = nodes.find(path);
        return it != nodes.end() && it->second.contains("text") ? it->second["text"].get<std::string>() : "<none>";
    }
    bool Shown(const std::string& path) { return Tree(path).count(path) > 0; }

    // Runs a tenth of a second at a time until `ready` (at most `seconds`).
    bool WaitFor(const std::function<bool()>& ready, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (ready()) return true;
            Seconds(0.1);
        }
        return ready();
    }
    bool WaitTop(const std::string& view, double seconds = 5) {
        return WaitFor([&] { return Top() == view; }, seconds);
    }
    // Runs until the home screen is shown without pop-ups and stays so for ten polls; a daily reward
    // that opens over it is collected as a player would.
    bool ToHome() {
        int clear = 0;
        for (int i = 0; i < 300; ++i) {
            if (Top() == "UITipDailyLogin") {
                Tap("Main/Canvas/UITipDailyLogin/Box/Collect");
                Seconds(2.5);
                clear = 0;
                continue;
            }
            clear = Top() == "UIHome" && Popups("UIHome").empty() ? clear + 1 : 0;
            if (clear >= 10) return true;
            Seconds(0.1);
        }
        return false;
    }

    GameProcess process;
};

// A fresh profile: a first launch of the day puts the daily reward over the home screen, so the game
// runs once on it first (to a clear home screen, as `Game::ToHome` gets there) and quits.
template <class Game>
std::string FreshProfile(const std::string& name) {
    std::string dir = MakeTempDir(name);
    Game first(dir);
    first.ToHome();
    first.Send({{"cmd", "quit"}});
    return dir;
}

}  // namespace testing_support
