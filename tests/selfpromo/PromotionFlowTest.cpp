// The game against a configuration and campaign server on loopback, played through the automation
// protocol: the quit pop-up with a campaign, the gift icon of the pause pop-up and the promotion it
// opens, the analytics batches reaching a collector that was down for a while, and the next start
// taking every picture from the cache.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/GameDriver.h"
#include "../common/LoopbackHttpServer.h"
#include "services/ads/RemoteConfigProvider.h"

namespace {

using Json = nlohmann::json;
using testing_support::LoopbackHttpServer;

// A promotion picture: a vertical gradient with a few bands, as PNG bytes.
std::string Picture(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        const float t = float(y) / float(h);
        const Uint32 c = SDL_MapRGBA(s->format, Uint8(r * (1 - t) + 40 * t), Uint8(g * (1 - t) + 30 * t),
                                     Uint8(b * (1 - t) + 90 * t), 255);
        SDL_Rect row{0, y, w, 1};
        SDL_FillRect(s, &row, c);
    }
    for (int i = 0; i < 5; ++i) {
        SDL_Rect band{w / 8, h / 6 + i * h / 8, w * 3 / 4 - i * w / 10, h / 24};
        SDL_FillRect(s, &band, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    }
    SDL_RWops* rw = SDL_RWFromMem(nullptr, 0);
    std::string bytes;
    const std::string path = testing_support::MakeTempDir("pelloria-pic") + "/p.png";
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rw) SDL_RWclose(rw);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReadResource(const std::string& name) {
    std::ifstream in(std::string(PELLORIA_SOURCE_RESOURCES) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Game : public testing_support::GameDriver {
public:
    Game(const std::string& dir, const std::string& configUrl)
        : GameDriver({"--headless", "--automation", "--data-dir", dir, "--seed", "3", "--config-url", configUrl}) {}
    // Game time runs far faster than the network: lets real time pass too, until `done` (at most
    // about thirty seconds).
    template <class Done>
    bool WaitReal(Done done) {
        for (int i = 0; i < 1500; ++i) {
            if (done()) return true;
            Seconds(0.2);
            usleep(20000);
        }
        return done();
    }
    bool WaitTop(const std::string& view, double seconds = 6) { return GameDriver::WaitTop(view, seconds); }
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("PELLORIA_SHOT_DIR"))
            Send({{"cmd", "screenshot"}, {"file", std::string(dir) + "/" + name}});
    }
};

std::string Find(Game& game, const std::string& root, const std::string& name) {
    for (auto& [path, node] : game.Tree(root))
        if (path.size() > name.size() && path.compare(path.size() - name.size(), std::string::npos, name) == 0)
            return path;
    return "";
}

std::vector<Json> Events(const std::string& dir) {
    std::vector<Json> out;
    std::ifstream in(dir + "/analytics/events.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

int CachedFiles(const std::string& dir) {
    std::error_code ec;
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(dir + "/adcache", ec)) n += f.path().extension() != ".part";
    return n;
}

int Requests(const LoopbackHttpServer& server, const std::string& prefix) {
    int n = 0;
    for (const auto& r : server.Requests()) n += r.Path().rfind(prefix, 0) == 0;
    return n;
}

TEST(PromotionFlow, CampaignsInTheQuitPopupTheGiftIconAndTheInterstitialWithAnalyticsBatches) {
    LoopbackHttpServer server;
    // The packaged table with the campaign server, recommended icons and the collector on loopback.
    auto table = DefaultConfig::ParseTable(ReadResource("Text/default.txt"), false);
    table["own_opts"] = "conf=" + server.Url("/remote_config/conf/normal.conf") + ";icon_url=" +
                        server.Url("/remote_config/icon/") + ";pic_url=" + server.Url("/remote_config/pic/");
    table["recommend_ads"] = "exe=1;ids=com.other.stars";
    table["analytics_opts"] = "collector=" + server.Url("/collect");
    server.Route("/config", {.body = Json(table).dump(), .contentType = "application/json"});
    server.Route("/remote_config/conf/normal.conf", {.body = Json{
        {"icon", {"stars_icon.png,1,com.other.stars"}},
        {"app", {{{"id", "com.other.stars"}, {"url", "https://store.example.org/stars"}, {"title", "Stars"},
                  {"portrait_pic", {"stars_1.png"}}}}}}.dump(), .contentType = "application/json"});
    server.Route("/remote_config/pic/stars_1.png", {.body = Picture(540, 900, 90, 60, 220), .contentType = "image/png"});
    server.Route("/remote_config/icon/stars_icon.png", {.body = Picture(128, 128, 240, 160, 40), .contentType = "image/png"});
    // The collector is down at first.
    server.Route("/collect", {.status = 503, .body = "down"});

    const std::string dir = testing_support::MakeTempDir("pelloria-promo");
    int refused = 0;
    {
        Game game(dir, server.Url("/config"));
        ASSERT_TRUE(game.ToHome());
        // The campaign list and its two pictures arrive.
        ASSERT_TRUE(game.WaitReal([&] { return CachedFiles(dir) == 2; }));
        game.Seconds(0.5);

        // Back on home: the quit pop-up shows the campaign.
        game.Back();
        ASSERT_TRUE(game.WaitTop("SelfAdQuitDialog"));
        game.Seconds(1);
        const std::string picture = Find(game, "Main/Canvas/QZAdQuit", "/Promo/Picture");
        ASSERT_FALSE(picture.empty()) << "the campaign's picture is not shown";
        game.Shot("quit_with_campaign.png");
        ASSERT_TRUE(game.Tap(picture));
        ASSERT_TRUE(game.Tap(Find(game, "Main/Canvas/QZAdQuit", "/Stay")));
        ASSERT_TRUE(game.WaitTop("UIHome"));

        // A level, paused: the pause pop-up holds the recommended campaign's icon.
        ASSERT_TRUE(game.Tap("Main/Canvas/UIHome/Play"));
        ASSERT_TRUE(game.WaitTop("UILevel"));
        game.Seconds(0.5);
        ASSERT_TRUE(game.Tap("Main/Canvas/UILevel/List/Content/Level1"));
        ASSERT_TRUE(game.WaitTop("UITipGameLevel"));
        game.Seconds(1);
        ASSERT_TRUE(game.Tap(Find(game, "Main/Canvas/UITipGameLevel", "/Play")));
        for (int i = 0; i < 40 && game.Top() != "UIGameLevel"; ++i) {
            game.Seconds(0.5);
            if (game.Top() != "UIGameLevel") game.Back();
        }
        ASSERT_EQ(game.Top(), "UIGameLevel");
        ASSERT_TRUE(game.Tap("Main/Canvas/UIGameLevel/Hud/PauseBtn"));
        ASSERT_TRUE(game.WaitTop("UIPause"));
        game.Seconds(1);
        const std::string gift = Find(game, "Main/Canvas/UIPause", "/GiftIcon/Gift");
        ASSERT_FALSE(gift.empty()) << "no gift icon on the pause pop-up";
        game.Shot("pause_gift_icon.png");

        // The icon opens the campaign as a full-screen promotion.
        ASSERT_TRUE(game.Tap(gift));
        ASSERT_TRUE(game.WaitTop("SelfAdInterstitial"));
        game.Seconds(0.5);
        ASSERT_TRUE(game.Shown("Main/Canvas/QZAdsWindow/Box/Picture"));
        game.Shot("campaign_interstitial.png");
        ASSERT_TRUE(game.Tap("Main/Canvas/QZAdsWindow/Box/Picture"));
        ASSERT_TRUE(game.Tap("Main/Canvas/QZAdsWindow/Box/Close"));
        ASSERT_TRUE(game.WaitTop("UIPause"));
        EXPECT_FALSE(game.Shown(gift));  // one tap per icon

        // A batch is refused while the collector is down; then it comes back and the queued events
        // reach it.
        ASSERT_TRUE(game.WaitReal([&] { return Requests(server, "/collect") >= 1; }));
        refused = Requests(server, "/collect");
        server.Route("/collect", {.body = "{}"});
        EXPECT_TRUE(game.WaitReal([&] {
            int n = 0;
            for (const auto& r : server.Requests())
                if (r.Path() == "/collect" && n++ >= refused && r.body.find("\"level_start\"") != std::string::npos &&
                    r.body.find("\"InterstitialAd\"") != std::string::npos)
                    return true;
            return false;
        }));
        game.Seconds(1);
        game.Send({{"cmd", "quit"}});
        EXPECT_EQ(game.process.Wait(), 0);
    }

    // The taps reached the local events file with their placements.
    std::map<std::string, std::string> keyed;
    bool levelStart = false;
    for (const Json& e : Events(dir)) {
        if (e["client"] != "tallyo") continue;
        if (e["kind"] == "level_start" && e["name"] == "1") levelStart = true;
        if (e["kind"] == "event" && e.contains("attrs"))
            for (auto& [k, v] : e["attrs"].items()) keyed[e["name"].get<std::string>() + "/" + k] = v;
    }
    EXPECT_TRUE(levelStart);
    EXPECT_EQ(keyed["InterstitialAd/com.other.stars"], "IconInterstitial");
    EXPECT_EQ(keyed["RecommendAd/com.other.stars"], "Icon");
    // What the collector took: the requests after the refused ones.
    std::vector<Json> collected;
    int seen = 0;
    for (const auto& r : server.Requests()) {
        if (r.Path() != "/collect" || seen++ < refused) continue;
        Json body = Json::parse(r.body, nullptr, false);
        ASSERT_TRUE(body.is_object() && body["events"].is_array());
        for (auto& e : body["events"]) collected.push_back(e);
    }
    bool quitTap = false, startCollected = false;
    for (auto& e : collected) {
        quitTap |= e["name"] == "InterstitialAd" && e.contains("attrs") && e["attrs"].value("com.other.stars", "") == "Quit";
        startCollected |= e["kind"] == "level_start" && e["name"] == "1";
    }
    EXPECT_TRUE(quitTap);
    EXPECT_TRUE(startCollected);
    EXPECT_EQ(Requests(server, "/remote_config/pic/"), 1);

    // The next start: the list is read again, the pictures come from the cache.
    {
        Game again(dir, server.Url("/config"));
        ASSERT_TRUE(again.ToHome());
        // Until the list has been read again, back shows the plain quit pop-up, which a second back
        // closes; once it is in, the campaign's.
        ASSERT_TRUE(again.WaitReal([&] {
            again.Back();
            again.Seconds(0.5);
            const std::string top = again.Top();
            if (top == "SelfAdQuitDialog") return true;
            if (top == "QZQuitWindow") {
                again.Back();
                again.Seconds(0.5);
            }
            return false;
        }));
        again.Send({{"cmd", "quit"}});
    }
    EXPECT_EQ(Requests(server, "/remote_config/conf/"), 2);
    EXPECT_EQ(Requests(server, "/remote_config/pic/"), 1);
    EXPECT_EQ(Requests(server, "/remote_config/icon/"), 1);
}

}  // namespace
