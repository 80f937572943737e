#pragma once
// The game as a player drives it through the automation protocol, on a data directory of its own that a
// test may fill with saved records before the first start, and with the calendar clock where it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../common/GameDriver.h"
#include "engine/DataDir.h"
#include "engine/PrefStore.h"

namespace meta_test {

using Json = nlohmann::json;

const std::string kCanvas = "Main/Canvas/";

// A data directory removed at the end of the test.
struct Profile {
    Profile() : dir(testing_support::MakeTempDir("pelloria-meta")) {}
    ~Profile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Writes saved records as an earlier run would have left them.
    void Write(const std::vector<std::pair<std::string, std::string>>& records) const {
        engine::PrefStore::Reset();
        engine::SetDataDir(dir);
        for (const auto& [key, text] : records) engine::PrefStore::Instance().SetString(key, text);
        engine::PrefStore::Reset();
    }
    std::string dir;
};

class Game : public testing_support::GameDriver {
public:
    Game(const Profile& profile, const std::string& clock, std::vector<std::string> extra = {})
        : GameDriver(Args(profile, clock, std::move(extra))) {}

    int Coins() { return Send({{"cmd", "state"}}).value("coins", -1); }
    std::string Pref(const std::string& key) {
        Json v = Send({{"cmd", "pref"}, {"key", key}})["value"];
        return v.is_string() ? v.get<std::string>() : "<absent>";
    }
    // Until start-up has put up the home screen (and the daily reward over it, when it is due): the
    // top view then.
    std::string Started() {
        for (int i = 0; i < 100; ++i) {
            const std::string top = Top();
            if (top == "UITipDailyLogin") return top;
            if (top == "UIHome") {
                // The daily reward comes once the home screen has finished appearing.
                Seconds(1.5);
                return Top();
            }
            Seconds(0.1);
        }
        return Top();
    }
    // Collects a shown daily reward and waits until it has gone.
    bool CollectLogin() {
        if (!Tap(kCanvas + "UITipDailyLogin/Box/Collect")) return false;
        Seconds(2.5);
        return Top() == "UIHome";
    }
    // Home with nothing over it (start-up watched, the reward collected once it has come).
    bool ToHome() {
        if (Started() == "UITipDailyLogin" && !CollectLogin()) return false;
        return Top() == "UIHome";
    }
    // From the level list: the level's preview, then play; true once the play screen is on top (the
    // first game's guide closed with back, as a player would).
    bool PlayLevel(int number) {
        if (!Tap(kCanvas + "UILevel/List/Content/Level" + std::to_string(number))) return false;
        if (!WaitTop("UITipGameLevel")) return false;
        Seconds(1);
        std::string play;
        for (auto& [path, node] : Tree(kCanvas + "UITipGameLevel"))
            if (path.size() > 5 && path.compare(path.size() - 5, 5, "/Play") == 0) play = path;
        if (!Tap(play)) return false;
        for (int i = 0; i < 80 && !Send({{"cmd", "top"}})["popups"].contains("UIGameLevel"); ++i) Seconds(0.1);
        Seconds(1);
        for (int i = 0; i < 10 && Top() != "UIGameLevel"; ++i) {
            Back();
            Seconds(0.5);
        }
        return Top() == "UIGameLevel";
    }
    // Shots at the lowest brick until the win dialog opens (it takes a few on the early levels); false on
    // a loss or after many shots.
    bool WinByAimingLow() {
        int shots = 0;
        for (int poll = 0; poll < 3000 && shots < 150; ++poll) {
            // The win dialog may already have a pop-up of its own over it.
            if (Top() != "UIGameLevel") return Won();
            Json s = Send({{"cmd", "state"}});
            if (!s.contains("play") || !s["play"].value("canAim", false)) {
                    Seconds(0.25);
                continue;
            }
            const float gx = s["play"]["gun"][0].get<float>(), gy = s["play"]["gun"][1].get<float>();
            float bx = 0, by = 1e9f;
            const Json tree = Send({{"cmd", "tree"}, {"path", kCanvas + "UIGameLevel"}});
            for (auto& n : tree["nodes"])
                for (auto& c : n["components"])
                    if (c == "NewBrick" && n["rect"][1].get<float>() < by) {
                        bx = n["rect"][0].get<float>();
                        by = n["rect"][1].get<float>();
                    }
            if (by == 1e9f) {
                Seconds(0.25);
                continue;
            }
            // A little to either side shot after shot, at a point 380 units along the line.
            const float dx = bx + float(shots % 3 - 1) * 20 - gx, dy = by - gy;
            const float len = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
            const float x = gx + dx / len * 380, y = gy + dy / len * 380;
            Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
            Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", x}, {"y", y + 1}});
            Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y + 1}});
            ++shots;
            Seconds(0.5);
        }
        return Won();
    }
    bool Won() {
        const Json popups = Popups("UIGameLevel");
        for (auto& p : popups)
            if (p == "UILevelWin") return true;
        return false;
    }
    // Waits for the test network's rewarded video to count down, then closes it.
    bool WatchTestVideo() {
        const std::string ad = kCanvas + "TestAdFullScreen";
        for (int i = 0; i < 100 && Text(ad + "/Card/CountDown") != "Reward earned!"; ++i) Seconds(0.1);
        if (!Tap(ad + "/Close")) return false;
        Seconds(1);
        return !Shown(ad);
    }
    void Quit() {
        Send({{"cmd", "quit"}});
        process.Wait();
    }

private:
    static std::vector<std::string> Args(const Profile& profile, const std::string& clock, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--automation", "--data-dir", profile.dir, "--seed", "5"};
        if (!clock.empty()) args.insert(args.end(), {"--clock", clock});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

// The saved progress with the first `completed` levels of the catalogue won (pack by pack), as the
// level list leaves it.
inline std::string ProgressWith(int completed) {
    Json packs = Json::array();
    for (int p = 0; p < 10; ++p) {
        Json levels = Json::array();
        for (int l = 0; l < 100; ++l) {
            const int index = p * 100 + l;
            const int state = index < completed ? 2 : index == completed ? 1 : l == 0 ? 1 : 0;
            levels.push_back({{"level_mode", p}, {"level_id", l}, {"level_state", state}, {"level_star", index < completed ? 3 : 0},
                              {"level_score", 0}});
        }
        const int packState = completed >= (p + 1) * 100 ? 2 : (p == 0 || completed >= p * 100) ? 1 : 0;
        packs.push_back({{"mode_id", p}, {"mode_state", packState}, {"mode_levels", levels}});
    }
    return packs.dump();
}

}  // namespace meta_test
