// The network adapters' own ways on top of the common loading pattern: the second network's retries by
// platform, its hidden banner replaced and its video paid on close; the platform's ad service with no
// load events, its skipped video silent and its mute; the first network's two instances side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/Audio.h"
#include "services/ads/AdAdapters.h"
#include "shell/Messenger.h"
#include "shell/QZPlayerPrefs.h"

namespace {

class AdaptersTest : public ServicesTest {
protected:
    void Start(const std::map<std::string, std::string>& table, TestAdSettings network = {.loadDelay = 0.5}) {
        TestAdNetwork::settings = network;
        ConfigFrom(table);
        sdk = AdSdk::Instance();
        sdk->Init(eng.SceneRoot()->CreateChild("Canvas"), &AdLogicManager::OnCreateAdItem);
        Messenger::AddListener<AdBase*, AdBase::AdEvent>(
            AdSdk::MESSAGE_ADSDK_EVENT, Callback<AdBase*, AdBase::AdEvent>([this](AdBase* ad, AdBase::AdEvent e) {
                events.push_back({ad->ToString(), e});
            }));
        Frames(3);
    }
    int Count(AdBase::AdEvent e) const {
        return int(std::count_if(events.begin(), events.end(), [e](auto& p) { return p.second == e; }));
    }
    TestAdOverlay* Overlay() { return eng.FindFirstComponentOfType<TestAdOverlay>(); }

    AdSdk* sdk = nullptr;
    std::vector<std::pair<std::string, AdBase::AdEvent>> events;
};

const std::map<std::string, std::string> kOspreyOnly = {
    {"ad_provider", "osprey=1"},
    {"ad_opts", "banner_on=1;rewardedvideo_on=1;retry_times=2;retry_interval=30"},
    {"banner_opts", "osprey_b=1"},
    {"video_opts", "osprey_v=1"},
    {"osprey_ids", "osprey_b=unit-b;osprey_v=unit-v"},
};

const std::map<std::string, std::string> kPloverOnly = {
    {"ad_provider", "plover=1"},
    {"ad_opts", "rewardedvideo_on=1;full_on=1"},
    {"video_opts", "plover2_v=1"},
    {"full_opts", "plover2_f=1"},
    {"plover2_ids", "plover2_v=rewardedVideo;plover2_f=interstitial;app_key=test-plover-app"},
};

}  // namespace

// The second network loads again after a failure on Android (the same object) and on iOS (a new
// request); on other platforms a failure stays a failure.
struct RetryCase {
    engine::PlatformProfile platform;
    int loads;  // in 100 s of a network that never fills, with a retry budget of 2
};
class SecondNetworkRetries : public AdaptersTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(SecondNetworkRetries, ByPlatform) {
    engine::Platform::SetProfile(GetParam().platform);
    std::map<std::string, std::string> table = kOspreyOnly;
    table["ad_opts"] = "rewardedvideo_on=1;retry_times=2;retry_interval=30";
    Start(table, {.loadDelay = 0.5, .failLoads = -1});
    Seconds(100);
    EXPECT_EQ(TestAdNetwork::Get("osprey")->LoadCount(), GetParam().loads);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_failed), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Platforms, SecondNetworkRetries,
                         ::testing::Values(RetryCase{engine::PlatformProfile::Android, 3},
                                           RetryCase{engine::PlatformProfile::Ios, 3},
                                           RetryCase{engine::PlatformProfile::Desktop, 1}));

// A completed video of the second network pays once it has closed; a hidden banner is replaced by a
// freshly loaded one.
TEST_F(AdaptersTest, SecondNetworkPaysOnCloseAndReplacesAHiddenBanner) {
    engine::Platform::SetProfile(engine::PlatformProfile::Android);
    Start(kOspreyOnly, {.loadDelay = 0.5, .videoSeconds = 2});
    Seconds(1);
    auto* osprey = dynamic_cast<AdOsprey*>(sdk->Adapter("osprey"));
    ASSERT_NE(osprey, nullptr);
    ASSERT_TRUE(sdk->IsVideoReady());
    int paid = 0;
    sdk->ShowRewardedVideo([&] { ++paid; });
    Seconds(2.5);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->Rewarded());
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_finished), 0);
    Overlay()->CloseAd();
    Seconds(0.2);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_finished), 1);
    Seconds(1);
    EXPECT_TRUE(sdk->IsVideoReady());  // the next one loaded

    ASSERT_TRUE(osprey->IsBannerLoaded());
    const int loads = TestAdNetwork::Get("osprey")->LoadCount();
    osprey->HideBanner();
    EXPECT_FALSE(osprey->IsBannerLoaded());
    Seconds(1);
    EXPECT_TRUE(osprey->IsBannerLoaded());
    EXPECT_EQ(TestAdNetwork::Get("osprey")->LoadCount(), loads + 1);
}

// The platform's ad service: no load events; a skipped video says nothing at all; a watched one pays;
// with mute on, the game's sound is off while the ad plays and comes back as it was.
TEST_F(AdaptersTest, PlatformServiceSkipsSilentlyAndMutesAroundItsAds) {
    Start(kPloverOnly, {.loadDelay = 0.5, .videoSeconds = 2});
    Seconds(1);
    auto* plover = dynamic_cast<AdPlover*>(sdk->Adapter("plover"));
    ASSERT_NE(plover, nullptr);
    EXPECT_EQ(plover->ToString(), "plover2");
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_loaded), 0);
    ASSERT_TRUE(plover->IsVideoLoaded());

    engine::Audio& audio = engine::Audio::Instance();
    audio.SetMasterVolume(0.8f);
    plover->SetMute();
    int paid = 0;
    sdk->ShowRewardedVideo([&] { ++paid; });
    Seconds(0.5);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.0f);
    Overlay()->CloseAd();  // skipped
    Seconds(0.5);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.8f);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_finished), 0);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_failed), 0);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_closed), 0);

    Seconds(1);
    ASSERT_TRUE(plover->IsVideoLoaded());
    // The skipped video's callback stayed pending; the next one replaces it and is paid.
    sdk->ShowRewardedVideo([&] { paid += 10; });
    Seconds(2.5);
    ASSERT_NE(Overlay(), nullptr);
    Overlay()->CloseAd();
    Seconds(0.2);
    EXPECT_EQ(paid, 10);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_finished), 1);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.8f);
}

// The platform's ad service gets the consent category "gdpr" before it starts: empty while the player
// has not answered the consent question, the answer once there is one.
struct ConsentRecordForTest {
    bool firstShow = true;
    bool agree = true;
    static void DescribeRecord(RecordFields<ConsentRecordForTest>& r) {
        r.Field("firstShow", &ConsentRecordForTest::firstShow);
        r.Field("agree", &ConsentRecordForTest::agree);
    }
};
struct ConsentCase {
    const char* name;
    std::optional<ConsentRecordForTest> stored;
    std::map<std::string, std::string> expected;
};
class ConsentCategory : public AdaptersTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentCategory, ReachesThePlatformServiceBeforeItStarts) {
    if (GetParam().stored) ASSERT_TRUE(QZPlayerPrefs::Save("GDPRConfirm", *GetParam().stored));
    Start(kPloverOnly);
    ASSERT_NE(sdk->Adapter("plover"), nullptr);
    TestAdNetwork* service = TestAdNetwork::Get("plover");
    ASSERT_TRUE(service->IsInitialized());
    const auto& metadata = service->Metadata();
    ASSERT_EQ(metadata.count("gdpr"), 1u);
    EXPECT_EQ(metadata.at("gdpr"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentCategory,
                         ::testing::Values(ConsentCase{"NeverAsked", std::nullopt, {}},
                                           ConsentCase{"NotAnsweredYet", ConsentRecordForTest{true, true}, {}},
                                           ConsentCase{"Agreed", ConsentRecordForTest{false, true}, {{"consent", "true"}}},
                                           ConsentCase{"Disagreed", ConsentRecordForTest{false, false},
                                                       {{"consent", "false"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both instances of the first network run on its one client, each with its own units.
TEST_F(AdaptersTest, FirstNetworkInstancesShareTheClientWithTheirOwnUnits) {
    Start({{"ad_provider", "kestrel=1;kestrel2=1"},
           {"ad_opts", "rewardedvideo_on=1"},
           {"video_opts", "kestrel_v=1;kestrel2_v=1"},
           {"kestrel_ids", "kestrel_v=first-v"},
           {"kestrel2_ids", "kestrel2_v=second-v"}});
    Seconds(1);
    AdBase* a = sdk->Adapter("kestrel");
    AdBase* b = sdk->Adapter("kestrel2");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->idVideo, "first-v");
    EXPECT_EQ(b->idVideo, "second-v");
    EXPECT_EQ(dynamic_cast<AdNetworkAdapter*>(a)->Client(), dynamic_cast<AdNetworkAdapter*>(b)->Client());
    EXPECT_TRUE(a->IsVideoLoaded());
    EXPECT_TRUE(b->IsVideoLoaded());
    EXPECT_EQ(TestAdNetwork::Get("kestrel")->LoadCount(), 2);
}
