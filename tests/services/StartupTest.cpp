/*
 * Checks the service layer's helpers and its start: URL parsing, the log filter, key masking, the
 * adapter factory, the start order, the quit and upgrade pop-ups, and the text options of the test
 * network. The plain tests need no engine, while those on the fixtures get a fresh one with the
 * class-wide settings reset before and after. StartServices brings up the manager, which leads to
 * a ready configuration and then to the ad adapters, so those tests run some frames before they
 * look. State that the fixture does not reset is put back by the test that changed it.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "engine/Log.h"
#include "services/QZCommonMsgDialog.h"
#include "services/QZQuitWindow.h"
#include "services/Utils.h"
#include "services/ads/AdNetworkAdapter.h"
#include "shell/CurrentTopDialog.h"

using engine::Node;

// Keys match by case, and a missing key gives the same empty string as a key with no value, so a
// caller cannot tell the two apart. A fragment is cut off before the value is taken.
TEST(ServiceUtils, UrlParameters) {
    struct Case {
        const char* url;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"market://details?id=com.maker.other", "id", "com.maker.other"},
        {"https://x.example/p?a=1&id=two&id=three", "id", "three"},  // the last one wins
        {"https://x.example/p?id=a=b&id=ok", "id", "ok"},            // three parts: not a match
        {"https://x.example/p?ID=up", "id", ""},
        {"https://x.example/p", "id", ""},
        {"https://x.example/p?id=", "id", ""},
        {"https://x.example/p?id=v#frag", "id", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Utils::GetUrlParameter(c.url, c.key), c.value);
    }
    // Only a percent sign with two hex digits is decoded, so "%25" at the very end still becomes
    // "%". "%zz" and the cut-off "%4" pass through as they are.
    EXPECT_EQ(Utils::UrlUnescape("https%3A%2F%2Fx.example%2Fp%3Fid%3Dq%25"), "https://x.example/p?id=q%");
    EXPECT_EQ(Utils::UrlUnescape("100%zz%4"), "100%zz%4");
}

TEST(ServiceLog, LevelsAndTag) {
    std::vector<std::string> lines;
    // The engine's own threshold is lowered first, so that a line absent below was held back by
    // the QZLog flags alone.
    engine::SetLogLevel(engine::LogLevel::Debug);
    engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    QZLog::SetLogType(QZLog::Enable_ALL);
    EXPECT_EQ(QZLog::flag, 15);
    QZLog::Debug("one");
    QZLog::Warning("AdSdk", "two");
    ASSERT_EQ(lines.size(), 2u);
    // A message without a tag gets "[qz]"; with two arguments the first one takes that place.
    EXPECT_NE(lines[0].find(" [qz] one"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" AdSdk two"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[0][4], '-');  // "yyyy-MM-dd HH:mm:ss " first

    QZLog::SetLogType(QZLog::Enable_Warning | QZLog::Enable_Error);
    QZLog::Debug("hidden");
    QZLog::Info("hidden");
    QZLog::Error("shown");
    // Two lines were there before, so 3 means that just the error passed the mask.
    EXPECT_EQ(lines.size(), 3u);

    QZLog::SetLogType(QZLog::Enable_None);
    QZLog::Debug("x");
    QZLog::Info("x");
    QZLog::Warning("x");
    QZLog::Error("x");
    EXPECT_EQ(lines.size(), 3u);
    // Asking for no level at all is allowed even with everything switched off, while a real level
    // is refused.
    EXPECT_TRUE(QZLog::IsAllow(QZLog::Enable_None));
    EXPECT_FALSE(QZLog::IsAllow(QZLog::Enable_Error));
#ifdef NDEBUG
    EXPECT_EQ(QZLog::StartupLevel(), QZLog::Enable_None);  // the release build says nothing
#endif
    // The sink holds a reference to the local list, so it has to go before the test returns; the
    // level and flags are process-wide and would carry over into later tests.
    engine::SetLogSink(nullptr);
    engine::SetLogLevel(engine::LogLevel::Info);
    QZLog::SetLogType(QZLog::Enable_ALL);
}

TEST(ServiceSettings, SecretsAreMaskedInTheLog) {
    QZSdkSettings s;
    s.tallyoAppKey = "0123456789abcdefSECRET";
    s.tallyoChannel = "store";
    const std::string line = s.LogInfo();
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    // The key has 16 + 6 = 22 characters: the log gives its length but not its end, while the
    // channel is no secret and stays readable.
    EXPECT_NE(line.find("(22)"), std::string::npos) << line;
    EXPECT_NE(line.find("store"), std::string::npos);
    EXPECT_EQ(QZSdkSettings::Mask(""), "(none)");
    // A key this short must not appear whole either, as it would if a fixed number of leading
    // characters were kept.
    EXPECT_EQ(QZSdkSettings::Mask("short").find("short"), std::string::npos);
}

// Which adapter each provider key makes, and none at all without ad networks.
TEST_F(ServicesTest, AdapterFactory) {
    struct Case {
        const char* key;
        const char* adapter;  // empty: none
        const char* network;
    };
    const Case cases[] = {
        {"kestrel", "kestrel", "kestrel"}, {"kestrel2", "kestrel2", "kestrel"}, {"osprey", "osprey", "osprey"},
        {"osprey2", "osprey2", "osprey"},  {"plover", "plover2", "plover"},    {"own", "own", ""},
        {"falcon", "", ""},
    };
    AdLogicManager::settings.adTestDevice = "device-1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto ad = AdLogicManager::OnCreateAdItem(c.key);
        EXPECT_EQ(ad ? ad->ToString() : "", c.adapter);
        // The cast gives null for "own" and for a key that makes no adapter, so their network
        // column is not compared.
        if (auto* net = dynamic_cast<AdNetworkAdapter*>(ad.get())) EXPECT_EQ(net->Client()->Name(), c.network);
    }
    // Both kestrel adapters share one client and each registers the device on it, hence the same
    // entry twice.
    EXPECT_EQ(TestAdNetwork::Get("kestrel")->TestDevices(), (std::vector<std::string>{"device-1", "device-1"}));
    EXPECT_TRUE(TestAdNetwork::Get("osprey")->TestDevices().empty());
    // ResetStatics leaves these settings alone, so they are cleared here; the networks value set
    // next is restored by TearDown.
    AdLogicManager::settings = {};
    AdLogicManager::networks = AdNetworks::None;
    EXPECT_EQ(AdLogicManager::OnCreateAdItem("kestrel"), nullptr);
}

namespace {
class StartupTest : public ServicesTest {
protected:
    void StartServices() {
        canvas = eng.SceneRoot()->CreateChild("Canvas");
        logic = AdLogicManager::Instance();
        logic->Init(canvas);
        logic->Init(eng.SceneRoot());  // a second call does nothing
        Frames(3);
    }
    // Counts views that are showing, so one that still exists but is hidden does not count.
    int Count(const char* type) {
        int n = 0;
        for (auto* v : eng.FindComponentsOfType<QZView>())
            if (v->ViewName() == type && v->IsShow()) ++n;
        return n;
    }
    // Both stay null until StartServices has run.
    Node* canvas = nullptr;
    AdLogicManager* logic = nullptr;
};
}  // namespace

TEST_F(StartupTest, StartOrderAndSecondInit) {
    StartServices();
    EXPECT_EQ(logic->canvasGo.get(), canvas);
    AdConfig* cfg = AdConfig::Instance();
    EXPECT_TRUE(cfg->ready);  // no address: the packaged table at once
    Frames(5);
    AdSdk* sdk = AdSdk::Instance();
    EXPECT_TRUE(sdk->isAdInited);
    // The list goes by provider key, so "plover" stands here although its adapter calls itself
    // "plover2".
    std::vector<std::string> keys;
    for (auto& [key, ad] : sdk->adList) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"kestrel", "osprey", "plover", "own"}));
    EXPECT_EQ(sdk->canvasGo.get(), canvas);
    // The test network takes 1 s to load by default, so two seconds are enough for a first video.
    Seconds(2);
    EXPECT_TRUE(sdk->IsVideoReady());
}

TEST_F(StartupTest, QuitPopUpOpensAndClosesOnTheSameAsk) {
    StartServices();
    AdSdk* sdk = AdSdk::Instance();
    EXPECT_FALSE(sdk->IsShowingQuitDialog());
    sdk->ShowQuit();
    Frames(2);
    EXPECT_EQ(Count("QZQuitWindow"), 1);
    EXPECT_TRUE(sdk->IsShowingQuitDialog());
    sdk->ShowQuit();  // asked again while open: it closes
    Frames(2);
    EXPECT_EQ(Count("QZQuitWindow"), 0);
    EXPECT_FALSE(sdk->IsShowingQuitDialog());

    // Exit closes it and sends the app to the background (the phone only), where it keeps running.
    int backgrounded = 0;
    engine::Platform::SetSendToBackgroundHook([&] { ++backgrounded; });
    sdk->ShowQuit();
    Frames(2);
    ASSERT_TRUE(logic->uiQuit);
    logic->uiQuit->Exit();
    Frames(2);
    EXPECT_EQ(backgrounded, 1);
    EXPECT_EQ(Count("QZQuitWindow"), 0);
    sdk->ShowQuit();
    Frames(2);
    // Cancel closes the window too, but the count stays at 1 because it does not send the app
    // away.
    logic->uiQuit->Cancel();
    Frames(2);
    EXPECT_EQ(backgrounded, 1);
    EXPECT_EQ(Count("QZQuitWindow"), 0);
}

// The upgrade prompt follows "force_redirect": 2 asks with two buttons, 3 with one, other values none.
TEST_F(StartupTest, UpgradePopUpByRedirectMode) {
    struct Case {
        int mode;
        size_t buttons;  // 0: no pop-up
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 1}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        engine::Engine run;  // each mode is a fresh start of the app
        engine::EventSystem::Install(run);
        Node* root = run.SceneRoot()->CreateChild("Canvas");
        testing_support::LoopbackHttpServer srv;
        // The address is percent-encoded because "=" and ";" separate the options; it is expected
        // decoded when opened.
        nlohmann::json table = {{"app_opts", "force_redirect=" + std::to_string(c.mode) +
                                                 ";redirect_url=https%3A%2F%2Fstore.example%2Fapp%3Fid%3Dnew"}};
        srv.Route("/t", {.body = table.dump()});
        AdConfig::remoteConfigUrl = srv.Url("/t");
        AdConfig* cfg = AdConfig::Instance();
        cfg->Init();
        // Asked before the table is in: the prompt waits for it.
        AdLogicManager::Instance()->ShowUpgradeDialog(root);
        // Each round is one frame plus a real millisecond, which gives the loopback answer about
        // three seconds or more to arrive.
        for (int i = 0; i < 3000 && !cfg->ready; ++i) {
            run.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        run.RunFrames(3);
        auto dialogs = run.FindComponentsOfType<QZCommonMsgDialog>();
        ASSERT_EQ(dialogs.size(), c.buttons ? 1u : 0u);
        if (!c.buttons) continue;
        QZCommonMsgDialog* d = dialogs[0];
        EXPECT_EQ(d->btnDataList.size(), c.buttons);
        EXPECT_EQ(d->uiTitle->text, "Upgrade");
        // The list of opened addresses outlives a case: without this, mode 3 would also see the
        // one from mode 2.
        engine::Platform::ClearOpenedURLs();
        // "Ok" comes last in both forms, so the same call serves two buttons and one.
        d->OnBtnClickCallback(d->btnDataList.back());  // "Ok"
        run.RunFrames(2);
        EXPECT_EQ(engine::Platform::OpenedURLs(), (std::vector<std::string>{"https://store.example/app?id=new"}));
        EXPECT_TRUE(run.FindComponentsOfType<QZCommonMsgDialog>().empty());
    }
}

// The settings after "--ads test:".
TEST(TestAdSettingsText, ParsesOrSaysWhy) {
    // The numbers count only where ok is true. An option left out keeps its default, as
    // "fail=-1;video=12" keeps the delay of 1.0; -1 is the lowest fail value taken.
    struct Case {
        const char* text;
        bool ok;
        double delay;
        int fail;
        double video;
    };
    const Case cases[] = {
        {"", true, 1.0, 0, 5.0},
        {"delay=2.5;fail=3", true, 2.5, 3, 5.0},
        {"fail=-1;video=12", true, 1.0, -1, 12.0},
        {"skip=0", true, 1.0, 0, 5.0},
        {"delay=x", false, 0, 0, 0},
        {"delay=-1", false, 0, 0, 0},
        {"fail=-2", false, 0, 0, 0},
        {"fail=1.5", false, 0, 0, 0},
        {"speed=2", false, 0, 0, 0},
        {"delay", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestAdSettings s;
        std::string error;
        EXPECT_EQ(TestAdSettings::Parse(c.text, s, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(s.loadDelay, TestAdSettings{}.loadDelay);  // nothing half-applied
            continue;
        }
        EXPECT_EQ(s.loadDelay, c.delay);
        EXPECT_EQ(s.failLoads, c.fail);
        EXPECT_EQ(s.videoSeconds, c.video);
    }
}
