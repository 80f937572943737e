// Self-promotion campaigns from a campaign server on loopback: read once, pictures cached, chosen in
// turn, installed apps and the game itself never promoted, and a bad server leaves no campaign.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/LoopbackHttpServer.h"
#include "../shell/TempDataDir.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Platform.h"
#include "services/selfpromo/AssetDownloader.h"
#include "services/selfpromo/SelfAd.h"

namespace {

using testing_support::LoopbackHttpServer;

// Reads the fixture in binary mode, so the bytes served are exactly those on disk. A file that
// cannot be opened gives an empty string here, not a test failure.
std::string PngBytes() {
    std::ifstream in(std::string(PELLORIA_TEST_DIR) + "/../engine/fixtures/res/Textures/UI/dot.png", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs frames (each polls the HTTP client) until `done` or about twenty seconds of waiting.
template <class Done>
void RunUntil(engine::Engine& eng, Done done) {
    // `done` is asked before the first frame, so a condition that already holds costs no frame.
    // Giving up is not reported: callers have to assert the state they waited for.
    for (int i = 0; i < 2000 && !done(); ++i) {
        eng.RunFrames(1);
        // Real time has to pass between frames for the loopback server to answer; without the
        // sleep the 2000 passes could be used up before a reply arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int RequestsTo(const LoopbackHttpServer& server, const std::string& prefix) {
    int n = 0;
    // `rfind(prefix, 0)` can match at position 0 and nowhere else, so this is a starts-with test,
    // and the comparison adds 1 or 0 to the count.
    for (const auto& r : server.Requests()) n += r.Path().rfind(prefix, 0) == 0;
    return n;
}

// Icons stand apart from the campaigns and name theirs in the third field, after the priority. The
// number and the id may both be left out, as in "lonely.png".
constexpr const char* kList = R"({
  "icon": ["a_icon.png,2,com.other.a", "b_icon.png,1,com.other.b", "c_icon.png,1,com.other.c",
           "lonely.png", "self.png,1,com.pelloria.game"],
  "app": [
    {"portrait_pic": ["a1.png,3", "a2.png"], "url": "https://store.example.org/a", "priority": 1,
     "id": "com.other.a", "title": "A", "desc": "", "reward": 0},
    {"portrait_pic": ["b1.png"], "url": "https://store.example.org/b", "id": "com.other.b"},
    {"portrait_pic": ["c1.png"], "url": "https://store.example.org/c", "id": "com.other.c"},
    {"portrait_pic": ["self1.png"], "url": "https://store.example.org/self", "id": "com.pelloria.game"}
  ]})";

// Platform state is set through static calls and would outlive a test, so it is reset on both
// sides of each one. The routes are set up afresh every time.
class SelfAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        server.Route("/remote_config/conf/normal.conf", {.body = kList, .contentType = "application/json"});
        // The game's own pictures are served too, so it is the reading of the list that has to
        // keep them out, not a missing file. Pictures and icons have separate folders, which lets
        // the tests count them by prefix.
        for (const char* f : {"a_icon", "b_icon", "c_icon", "lonely", "self", "a1", "a2", "b1", "c1", "self1"})
            server.Route(std::string("/remote_config/pic/") + f + ".png", {.body = PngBytes(), .contentType = "image/png"});
        for (const char* f : {"a_icon", "b_icon", "c_icon", "lonely", "self"})
            server.Route(std::string("/remote_config/icon/") + f + ".png", {.body = PngBytes(), .contentType = "image/png"});
    }
    void TearDown() override { engine::Platform::Reset(); }

    // One run of the game: a fresh engine reading the campaign list until every picture is in.
    struct Run {
        engine::Engine eng;
        SelfAd* ad = nullptr;
        explicit Run(const LoopbackHttpServer& server, const std::string& conf = "/remote_config/conf/normal.conf") {
            // The client is attached before Init, because the requests Init starts are carried
            // forward by this engine's frames.
            engine::Http().Attach(eng);
            ad = SelfAd::Instance();
            ad->Init(server.Url(conf), server.Url("/remote_config/icon/"), server.Url("/remote_config/pic/"));
            // The list must be read first: before that there may be no campaigns, and the loops
            // below would pass with nothing to check.
            RunUntil(eng, [&] {
                if (!ad->ListRead()) return false;
                for (auto& c : ad->GetAllAds())
                    for (auto& a : c->assetsPortrait)
                        if (!a->isLoaded) return false;
                // The loops look at portrait pictures alone. Icons are covered by waiting for the
                // queue to empty.
                return AssetDownloader::Instance()->taskList.empty();
            });
        }
    };

    // Both runs of the cache test share this directory, which is how the second finds the first
    // one's pictures. Being declared before the server, it is destroyed after it.
    TempDataDir dir;
    LoopbackHttpServer server;
};

TEST_F(SelfAdTest, CampaignsAreReadOnceCachedAndShownInTurn) {
    {
        // The inner scope destroys this engine before the next run starts, while the fixture's
        // server and directory live on.
        Run run(server);
        const auto all = run.ad->GetAllAds();
        ASSERT_EQ(all.size(), 3u);  // the game's own entry is left out
        EXPECT_EQ(all[0]->assetsPortrait.size(), 2u);
        // Priorities come from the text after the comma: "a1.png,3" gives 3, and "a2.png", with no
        // number, gives 1.
        EXPECT_EQ(all[0]->assetsPortrait[0]->priority, 3);
        EXPECT_EQ(all[0]->assetsPortrait[1]->priority, 1);
        ASSERT_EQ(all[0]->assetsIcon.size(), 1u);
        EXPECT_EQ(all[0]->assetsIcon[0]->priority, 2);
        EXPECT_TRUE(run.ad->InterstitialReady(true));
        EXPECT_FALSE(run.ad->InterstitialReady(false));  // the list has no landscape pictures
        std::vector<std::string> shown;
        // Four calls over three campaigns make the turn wrap round: a, b, c, then a again.
        for (int i = 0; i < 4; ++i) shown.push_back(run.ad->GetInterstitial(true)->id);
        EXPECT_EQ(shown, (std::vector<std::string>{"com.other.a", "com.other.b", "com.other.c", "com.other.a"}));
        // Pictures are local files in the cache, named by the hash of their address.
        const std::string pic = run.ad->GetAllAds()[0]->GetInterstitial(true);
        EXPECT_EQ(std::filesystem::path(pic).parent_path().filename(), "adcache");
        // The name is a 16-byte digest in hexadecimal, two characters a byte, with no extension
        // added.
        EXPECT_EQ(std::filesystem::path(pic).filename().string().size(), 32u);
        EXPECT_EQ(RequestsTo(server, "/remote_config/conf/"), 1);
        EXPECT_EQ(RequestsTo(server, "/remote_config/pic/"), 4);   // a1 a2 b1 c1
        EXPECT_EQ(RequestsTo(server, "/remote_config/icon/"), 4);  // a b c and the lone icon, not the game's
        EXPECT_EQ(RequestsTo(server, "/remote_config/pic/self"), 0);
    }
    // The next start reads the list again, but every picture comes from the cache.
    Run again(server);
    // The server's counts run on over both starts: the list goes from 1 to 2, while pictures and
    // icons stay at 4.
    EXPECT_EQ(RequestsTo(server, "/remote_config/conf/"), 2);
    EXPECT_EQ(RequestsTo(server, "/remote_config/pic/"), 4);
    EXPECT_EQ(RequestsTo(server, "/remote_config/icon/"), 4);
    EXPECT_TRUE(again.ad->InterstitialReady(true));
    SelfAdCampaignPtr c;
    EXPECT_TRUE(again.ad->TryGetAdCampaign("com.other.b", true, c));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->GetIconUnit().empty());
}

TEST_F(SelfAdTest, AnInstalledAppIsNeverPromoted) {
    // This has to come before the run, since installed apps are sorted out while the list is read,
    // before their pictures are asked for.
    engine::Platform::SetInstalledPackages({"com.other.b"});
    Run run(server);
    const auto all = run.ad->GetAllAds();
    // An installed app keeps its place in the list, flagged and without pictures, whereas the
    // game's own entry is dropped altogether.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[1]->packageInstalled);
    EXPECT_TRUE(all[1]->assetsPortrait.empty());
    EXPECT_EQ(RequestsTo(server, "/remote_config/pic/b1"), 0);
    SelfAdCampaignPtr c;
    EXPECT_FALSE(run.ad->TryGetAdCampaign("com.other.b", true, c));
    // Two campaigns are left to choose from, so six calls go round them three times and a turn
    // that still held the installed app would show it.
    for (int i = 0; i < 6; ++i) EXPECT_NE(run.ad->GetInterstitial(true)->id, "com.other.b");
}

TEST_F(SelfAdTest, BadEntriesAreSkippedOneByOne) {
    // The `list` delimiter is needed because the text contains `)"` after "alert(1", which would
    // end a plain raw string. Good campaigns stand first and last, so reading has to carry on past
    // each bad one between them.
    server.Route("/bad.conf", {.body = R"list({
      "icon": [5, "../../etc/passwd,1,com.other.a", "ok_icon.png,x,com.other.a"],
      "app": [
        {"id": "com.other.a", "url": "https://store.example.org/a", "portrait_pic": ["a1.png", "https://evil.example/x.png"]},
        {"id": 7, "url": "https://store.example.org/n"},
        {"id": "com.other.noscheme", "url": "javascript:alert(1)"},
        {"id": "com.other.file", "url": "file:///etc/passwd"},
        {"id": "com.other.self", "url": "https://store.example.org/details?id=com.pelloria.game"},
        {"id": "com.other.nourl"},
        {"id": "com.other.types", "url": "https://store.example.org/t", "priority": "high"},
        "not an object",
        {"id": "com.other.b", "url": "https://store.example.org/b", "portrait_pic": ["b1.png"]}
      ]})list",
                                 .contentType = "application/json"});
    // SetUp does not route this icon, so it is added here; a1 and b1 are served from the fixture's
    // routes.
    server.Route("/remote_config/icon/ok_icon.png", {.body = PngBytes()});
    Run run(server, "/bad.conf");
    const auto all = run.ad->GetAllAds();
    // Two of nine entries survive. A campaign whose own priority is text is dropped whole, while
    // an icon with an unreadable priority is kept at 1.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->id, "com.other.a");
    EXPECT_EQ(all[1]->id, "com.other.b");
    EXPECT_EQ(all[0]->assetsPortrait.size(), 1u);  // the full address is no file name
    ASSERT_EQ(all[0]->assetsIcon.size(), 1u);      // the way-up name is refused
    EXPECT_EQ(all[0]->assetsIcon[0]->priority, 1);  // "x" is no priority
}

TEST_F(SelfAdTest, ABadServerLeavesNoCampaignAndNeverHoldsAFrame) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply list;
        LoopbackHttpServer::Reply picture;
    };
    // The size is built from the downloader's own limit, so the body stays 1024 bytes over it if
    // that limit changes.
    const std::string huge(AssetDownloader::kMaxFileBytes + 1024, 'x');
    const std::vector<Case> cases = {
        {"broken json", {.body = "{\"app\": [", .contentType = "application/json"}, {.body = PngBytes()}},
        {"list 404", {.status = 404, .body = "no"}, {.body = PngBytes()}},
        {"truncated picture", {.body = kList}, {.kind = LoopbackHttpServer::Kind::Truncate, .body = PngBytes() + PngBytes()}},
        {"not a picture", {.body = kList}, {.body = "<html>hello</html>", .contentType = "image/png"}},
        {"huge picture", {.body = kList}, {.body = huge, .contentType = "image/png"}},
        {"silent server", {.kind = LoopbackHttpServer::Kind::NeverAnswer}, {.body = PngBytes()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own directory and server, so a picture cached by an earlier case can
        // neither stand in for a failed one nor upset the cache check at the end.
        TempDataDir fresh;
        LoopbackHttpServer bad;
        bad.Route("/remote_config/conf/normal.conf", c.list);
        for (const char* f : {"a1", "a2", "b1", "c1"}) bad.Route(std::string("/remote_config/pic/") + f + ".png", c.picture);
        engine::Engine eng;
        engine::Http().Attach(eng);
        auto* downloader = AssetDownloader::Instance();
        // Shortened before Init queues anything, so that the silent server is given up long before
        // the loop's twenty seconds run out.
        downloader->timeoutSeconds = 1;
        SelfAd* ad = SelfAd::Instance();
        ad->Init(bad.Url("/remote_config/conf/normal.conf"), bad.Url("/remote_config/icon/"),
                 bad.Url("/remote_config/pic/"));
        // Frames go on while the downloads fail; the queue ends empty either way.
        int frames = 0;
        // Both conditions are needed: an empty queue does not by itself say that the last download
        // has finished.
        for (int i = 0; i < 2000 && !(downloader->taskList.empty() && !downloader->isRunning); ++i, ++frames) {
            eng.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(downloader->taskList.empty());
        EXPECT_FALSE(ad->InterstitialReady(true));
        // With no campaign to show the result is null, so a caller has to check it before use.
        EXPECT_EQ(ad->GetInterstitial(true), nullptr);
        // Nothing half-written stays in the cache.
        std::error_code ec;
        // Passing `ec` makes a missing cache directory an empty loop instead of an exception, so a
        // case that never created one passes.
        for (auto& f : std::filesystem::directory_iterator(engine::DataFile("adcache"), ec))
            ADD_FAILURE() << "cached: " << f.path();
    }
}

TEST_F(SelfAdTest, TwoAssetsOfOneAddressShareOneDownload) {
    engine::Engine eng;
    engine::Http().Attach(eng);
    auto* downloader = AssetDownloader::Instance();
    std::vector<std::string> paths;
    const std::string url = server.Url("/remote_config/pic/a1.png");
    // Both calls come before any frame runs, so the second meets the first still unfinished. The
    // callbacks hold `paths` by reference, and it must outlive them.
    downloader->DownloadFile(url, 2.5f, 1, [&](const std::string& p) { paths.push_back(p); });
    downloader->DownloadFile(url, 2.5f, 1, [&](const std::string& p) { paths.push_back(p); });
    RunUntil(eng, [&] { return paths.size() == 2; });
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], paths[1]);
    // One request serves two callbacks: each caller is told the path, but the file is fetched
    // once.
    EXPECT_EQ(RequestsTo(server, "/remote_config/pic/a1.png"), 1);
    EXPECT_EQ(paths[0], downloader->GetCachedAssetFilePath(url));
    // This pins the hash to MD5, of which this is the well-known value for "abc". Another hash
    // would rename the cache files, and pictures already stored would no longer be found.
    EXPECT_EQ(AssetDownloader::HashKey("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
