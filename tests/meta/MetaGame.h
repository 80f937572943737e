#pragma once
// The game as a player drives it through the automation protocol, on a data directory of its own that a
// test may fill with saved records before the first start, and with the calendar clock where it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../common/GameProcess.h"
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

class Game {
public:
    Game(const Profile& profile, const std::string& clock, std::vector<std::string> extra = {})
        : process(Args(profile, clock, std::move(extra))) {}

    Json Send(const Json& cmd) { return process.Send(cmd); }
    void Seconds(double s) { Send({{"cmd", "seconds"}, {"s", s}}); }
    std::string Top() {
        Json a = Send({{"cmd", "top"}});
        return a["top"].is_string() ? a["top"].get<std::string>() : "";
    }
    Json Popups(const std::string& view) {
        Json a = Send({{"cmd", "top"}});
        return a["popups"].contains(view) ? a["popups"][view] : Json::array();
    }
    int Coins() { return Send({{"cmd", "state"}}).value("coins", -1); }
    std::string Pref(const std::string& key) {
        Json v = Send({{"cmd", "pref"}, {"key", key}})["value"];
        return v.is_string() ? v.get<std::string>() : "<absent>";
    }
    std::map<std::string, Json> Tree(const std::string& path) {
        std::map<std::string, Json> out;
        Json a = Send({{"cmd", "tree"}, {"path", path}});
        if (!a.value("ok", false)) return out;
        for (auto& n : a["nodes"]) out[n["path"].get<std::string>()] = n;
        return out;
    }
    std::string Text(const std::string& path) {
        auto nodes = Tree(path);
        auto it = nodes.find(path);
        return it != nodes.end() && it->second.contains("text") ? it->second["text"].get<std::string>() : "<none>";
    }
    bool Shown(const std::string& path) { return Tree(path).count(path) > 0; }
    bool Tap(const std::string& path) { return Send({{"cmd", "tap"}, {"path", path}}).value("ok", false); }
    void Back() { Send({{"cmd", "key"}, {"key", "back"}}); }
    bool WaitTop(const std::string& view, double seconds = 5) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (Top() == view) return true;
            Seconds(0.1);
        }
        return Top() == view;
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
    // Home with nothing over it.
    bool ToHome() {
        if (Started() == "UITipDailyLogin" && !CollectLogin()) return false;
        return Top() == "UIHome";
    }
    void Quit() {
        Send({{"cmd", "quit"}});
        process.Wait();
    }

    testing_support::GameProcess process;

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
