#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/ads/AdNetworkAdapter.h"
#include "shell/Messenger.h"

namespace {

// An adapter whose load states the test sets and whose show calls it counts.
struct FakeAd : AdBase {
    explicit FakeAd(std::string n) : name(std::move(n)) {}
    std::string name;
    bool inter = false, video = false, banner = false, rect = false;
    int interShows = 0, videoShows = 0, bannerShows = 0, bannerHides = 0, mutes = 0;
    std::string ToString() const override { return name; }
    bool IsInterstitialLoaded() override { return inter; }
    bool IsVideoLoaded() override { return video; }
    bool IsBannerLoaded() override { return banner; }
    bool IsRectangleLoaded() override { return rect; }
    void ShowInterstitial() override { ++interShows; }
    void ShowRewardedVideo() override { ++videoShows; }
    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override { ++bannerHides; }
    void SetMute() override { ++mutes; }
};

class AdSdkTest : public ServicesTest {
protected:
    // The configuration up with every format on and no adapters of its own.
    void SetUp() override {
        ServicesTest::SetUp();
        cfg = ConfigFrom({{"ad_provider", ""},
                          {"ad_opts", "banner_on=1;full_on=1;rewardedvideo_on=1;rect_on=1"},
                          {"full_opts_extra", "times=3;delay=0;video_menu=10"}});
        sdk = AdSdk::Instance();
    }
    FakeAd* Add(const std::string& name, int interWeight = 1, int videoWeight = 1, int bannerPriority = 1) {
        auto ad = std::make_unique<FakeAd>(name);
        ad->priorityInterstitial = interWeight;
        ad->priorityVideo = videoWeight;
        ad->priorityBanner = bannerPriority;
        ad->priorityRectangle = 1;
        FakeAd* raw = ad.get();
        sdk->adList.emplace_back(name, std::move(ad));
        return raw;
    }
    AdConfig* cfg = nullptr;
    AdSdk* sdk = nullptr;
};

}  // namespace

// The adapter chosen for each draw, as the weights and running totals decide.
TEST(WeightedChoice, DrawsAgainstRunningTotals) {
    FakeAd a("a"), b("b");
    struct Case {
        const char* name;
        int wa, wb;
        bool strict;  // rewarded videos
        std::vector<const char*> byDraw;  // chosen adapter for draw 0, 1, ...
    };
    const Case cases[] = {
        {"interstitial 1,1: always the first", 1, 1, false, {"a", "a"}},
        {"interstitial 3,1", 3, 1, false, {"a", "a", "a", "a"}},
        {"interstitial 1,3", 1, 3, false, {"a", "a", "b", "b"}},
        {"video 1,1: half each", 1, 1, true, {"a", "b"}},
        {"video 1,3", 1, 3, true, {"a", "b", "b", "b"}},
        {"video 0,5: a zero weight never wins", 0, 5, true, {"b", "b", "b", "b", "b"}},
        {"video 5,0", 5, 0, true, {"a", "a", "a", "a", "a"}},
        {"video 0,0: nothing", 0, 0, true, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, AdBase*>> weighted{{c.wa, &a}, {c.wb, &b}};
        EXPECT_EQ(AdSdk::TotalWeight(weighted), c.wa + c.wb);
        for (size_t draw = 0; draw < c.byDraw.size(); ++draw) {
            AdBase* chosen = AdSdk::ChooseWeighted(weighted, int(draw), c.strict);
            EXPECT_EQ(chosen ? chosen->ToString() : "", c.byDraw[draw]) << "draw " << draw;
        }
    }
}

TEST_F(AdSdkTest, InterstitialGoesOnlyToALoadedWeightedAdapter) {
    FakeAd* zero = Add("zero", 0);
    FakeAd* unloaded = Add("unloaded", 9);
    FakeAd* served = Add("served", 2);
    zero->inter = served->inter = true;
    for (int i = 0; i < 20; ++i) {
        sdk->ShowInterstitial();
        Frames(2);
    }
    EXPECT_EQ(zero->interShows, 0);
    EXPECT_EQ(unloaded->interShows, 0);
    EXPECT_EQ(served->interShows, 20);
    sdk->ShowInterstitial({"served"});
    Frames(2);
    EXPECT_EQ(served->interShows, 20);
    // Muted ads are muted before they show.
    sdk->SetMute();
    sdk->ShowInterstitial();
    Frames(2);
    EXPECT_EQ(served->mutes, 1);
    EXPECT_EQ(served->interShows, 21);
}

TEST_F(AdSdkTest, InterstitialPacingAndRating) {
    FakeAd* ad = Add("a");
    ad->inter = true;
    struct Case {
        int count;
        bool shows;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {6, true}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const int before = ad->interShows;
        sdk->ShowSmartInterstitial(c.count);
        Frames(2);
        EXPECT_EQ(ad->interShows - before, c.shows ? 1 : 0);
    }
    // Held back until the player has rated, when the configuration says so.
    cfg->adAfterRate = true;
    sdk->ShowSmartInterstitial(3);
    Frames(2);
    EXPECT_EQ(ad->interShows, 3);
    sdk->isPlayerRated = [] { return true; };
    sdk->ShowSmartInterstitial(3);
    Frames(2);
    EXPECT_EQ(ad->interShows, 4);
    // 0 or less: never.
    cfg->show_interval = 0;
    sdk->ShowSmartInterstitial(0);
    Frames(2);
    EXPECT_EQ(ad->interShows, 4);
}

TEST_F(AdSdkTest, InterstitialDelay) {
    FakeAd* ad = Add("a");
    ad->inter = true;
    struct Case {
        int delay;
        int framesBefore;  // frames after which it has not shown yet
        double shownBy;    // seconds by which it has
    };
    // 0: one frame; 1: a draw from 0 to 0, so no wait; 3: at most 2 seconds.
    const Case cases[] = {{0, 0, 1.0 / 60}, {1, 0, 1.0 / 60}, {3, 0, 2.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        cfg->show_delay = c.delay;
        const int before = ad->interShows;
        sdk->ShowInterstitial();
        Frames(c.framesBefore);
        EXPECT_EQ(ad->interShows, before);
        Seconds(c.shownBy);
        EXPECT_EQ(ad->interShows, before + 1);
    }
}

// A video's end reaches the game one frame after the adapter said so: the callback once, or without
// one the bus message, never both.
TEST_F(AdSdkTest, RewardedVideoCallbackOrMessage) {
    FakeAd* ad = Add("a");
    int messages = 0, paid = 0;
    Messenger::AddListener(AdSdk::MESSAGE_REWARDED_VIDEO_COMPLETE, [&] { ++messages; });

    // Nothing loaded: nothing shows and the callback is not kept.
    EXPECT_FALSE(sdk->IsVideoReady());
    sdk->ShowRewardedVideo([&] { ++paid; });
    EXPECT_EQ(ad->videoShows, 0);
    ad->video = true;
    EXPECT_TRUE(sdk->IsVideoReady());
    sdk->ShowRewardedVideo();  // no callback this time
    EXPECT_EQ(ad->videoShows, 1);
    sdk->OnAdEvent(ad, AdBase::AdEvent::rewardvideo_finished);
    EXPECT_EQ(messages, 0);  // not inline
    Frames(1);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(paid, 0);

    sdk->ShowRewardedVideo([&] { ++paid; });
    sdk->OnAdEvent(ad, AdBase::AdEvent::rewardvideo_finished);
    Frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(messages, 1);
    // A second finish has no callback left: it is the message.
    sdk->OnAdEvent(ad, AdBase::AdEvent::rewardvideo_finished);
    Frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(messages, 2);

    // The format switched off: never ready, nothing shown.
    cfg->showRewardedVideo = false;
    EXPECT_FALSE(sdk->IsVideoReady());
    sdk->ShowRewardedVideo([&] { ++paid; });
    EXPECT_EQ(ad->videoShows, 2);
}

TEST_F(AdSdkTest, BannerOfTheHighestPriority) {
    FakeAd* a = Add("a", 1, 1, 5);
    FakeAd* b = Add("b", 1, 1, 5);
    FakeAd* c = Add("c", 1, 1, 6);
    a->banner = b->banner = true;
    sdk->ShowBanner();
    EXPECT_EQ(sdk->currentBanner, a);  // equal priority: the earlier one
    EXPECT_EQ(a->bannerShows, 1);
    c->banner = true;
    sdk->OnAdEvent(c, AdBase::AdEvent::banner_loaded);
    Frames(1);
    EXPECT_EQ(sdk->currentBanner, c);
    EXPECT_EQ(a->bannerHides, 1);
    EXPECT_EQ(b->bannerShows, 0);
    sdk->HideBanner();
    EXPECT_EQ(sdk->currentBanner, nullptr);
    EXPECT_EQ(c->bannerHides, 1);
    // Not wanted, or vetoed: a loaded banner stays away.
    sdk->OnAdEvent(a, AdBase::AdEvent::banner_loaded);
    Frames(1);
    EXPECT_EQ(sdk->currentBanner, nullptr);
    sdk->SetCheckShowBanner([] { return false; });
    sdk->ShowBanner();
    EXPECT_EQ(sdk->currentBanner, nullptr);
}

TEST_F(AdSdkTest, AdOnReturnFromTheBackground) {
    FakeAd* ad = Add("a");
    ad->inter = true;
    auto now = std::chrono::system_clock::now();
    sdk->clock = [&] { return now; };
    struct Case {
        int resume;
        double minutes;
        bool videoLoaded;
        int interstitials, videos;
    };
    const Case cases[] = {
        {1, 9.9, false, 0, 0}, {1, 10.0, false, 1, 0}, {2, 12, false, 1, 0},
        {2, 12, true, 0, 1},   {3, 30, true, 0, 0},    {0, 30, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.resume) + " after " + std::to_string(c.minutes));
        cfg->adResume = c.resume;
        ad->video = c.videoLoaded;
        const int inter = ad->interShows, videos = ad->videoShows;
        sdk->OnApplicationPause(true);
        now += std::chrono::milliseconds(int64_t(c.minutes * 60000));
        sdk->OnApplicationPause(false);
        Frames(2);
        EXPECT_EQ(ad->interShows - inter, c.interstitials);
        EXPECT_EQ(ad->videoShows - videos, c.videos);
    }
}

// ---------------------------------------------------------------- over the test network

namespace {

class NetworkTest : public ServicesTest {
protected:
    void Start(const std::map<std::string, std::string>& table, TestAdSettings network = {.loadDelay = 0.5}) {
        ServicesTest::SetUp();
        TestAdNetwork::settings = network;
        cfg = ConfigFrom(table);
        sdk = AdSdk::Instance();
        sdk->Init(eng.SceneRoot()->CreateChild("Canvas"), &AdLogicManager::OnCreateAdItem);
        Messenger::AddListener<AdBase*, AdBase::AdEvent>(
            AdSdk::MESSAGE_ADSDK_EVENT, Callback<AdBase*, AdBase::AdEvent>([this](AdBase*, AdBase::AdEvent e) {
                events.push_back(e);
            }));
        Frames(3);
    }
    void SetUp() override {}
    int Count(AdBase::AdEvent e) const { return int(std::count(events.begin(), events.end(), e)); }
    TestAdOverlay* Overlay() { return eng.FindFirstComponentOfType<TestAdOverlay>(); }

    AdConfig* cfg = nullptr;
    AdSdk* sdk = nullptr;
    std::vector<AdBase::AdEvent> events;
};

const std::map<std::string, std::string> kVideoOnly = {
    {"ad_provider", "kestrel=1"},
    {"ad_opts", "rewardedvideo_on=1;retry_times=2;retry_interval=30"},
    {"video_opts", "kestrel_v=1"},
    {"kestrel_ids", "kestrel_v=unit-v"},
};

}  // namespace

// A network that never fills: two retries 30 seconds apart, three failures in all, then silence.
TEST_F(NetworkTest, LoadRetriesStopAtTheBudget) {
    Start(kVideoOnly, {.loadDelay = 0.5, .failLoads = -1});
    TestAdNetwork* net = TestAdNetwork::Get("kestrel");
    Seconds(1);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_request), 1);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_failed), 1);
    Seconds(29);
    EXPECT_EQ(net->LoadCount(), 1);
    Seconds(1);
    EXPECT_EQ(net->LoadCount(), 2);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_failed), 2);
    Seconds(100);
    EXPECT_EQ(net->LoadCount(), 3);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_failed), 3);
    EXPECT_FALSE(sdk->IsVideoReady());
}

// A success between failures gives the whole budget back.
TEST_F(NetworkTest, SuccessResetsTheRetryBudget) {
    Start(kVideoOnly, {.loadDelay = 0.5, .failLoads = 1});
    Seconds(32);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_failed), 1);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_loaded), 1);
    AdBase* ad = sdk->Adapter("kestrel");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->rewardVideoRetry, 0);
    EXPECT_GT(ad->rewardedVideoStamp, 0);
    EXPECT_TRUE(sdk->IsVideoReady());
}

// Closed before the count-down ends, a video pays nothing; watched to the end, its callback runs once.
// Either way the next video loads.
TEST_F(NetworkTest, TestVideoPaysOnlyWhenWatchedToTheEnd) {
    Start(kVideoOnly, {.loadDelay = 0.5, .videoSeconds = 5});
    Seconds(1);
    ASSERT_TRUE(sdk->IsVideoReady());
    int paid = 0, messages = 0;
    Messenger::AddListener(AdSdk::MESSAGE_REWARDED_VIDEO_COMPLETE, [&] { ++messages; });

    sdk->ShowRewardedVideo([&] { ++paid; });
    Frames(1);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_FALSE(sdk->IsVideoReady());
    Seconds(3);
    EXPECT_FALSE(Overlay()->Rewarded());
    Overlay()->CloseAd();
    Seconds(1);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_finished), 0);
    EXPECT_EQ(Count(AdBase::AdEvent::rewardvideo_closed), 1);
    ASSERT_TRUE(sdk->IsVideoReady());  // the next one

    // The early close left the callback pending; the next show replaces it.
    sdk->ShowRewardedVideo([&] { paid += 10; });
    Seconds(5.2);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->Rewarded());
    EXPECT_EQ(paid, 0);  // paid when the video is closed, not before
    Overlay()->CloseAd();
    Seconds(0.1);
    EXPECT_EQ(paid, 10);
    EXPECT_EQ(messages, 0);
    Seconds(1);
    EXPECT_EQ(paid, 10);
    EXPECT_TRUE(sdk->IsVideoReady());
}

// The drawn interstitial can be closed only after its count-down; the banner refreshes after it.
TEST_F(NetworkTest, TestInterstitialClosesAfterItsCountDown) {
    Start({{"ad_provider", "osprey=1"},
           {"ad_opts", "full_on=1;banner_on=1"},
           {"full_opts", "osprey_f=1"},
           {"banner_opts", "osprey_b=1"},
           {"full_opts_extra", "delay=0;times=1"},
           {"osprey_ids", "osprey_f=unit-f;osprey_b=unit-b"}},
          {.loadDelay = 0.5, .interstitialSeconds = 3});
    Seconds(1);
    sdk->ShowBanner();
    ASSERT_NE(eng.FindFirstComponentOfType<TestAdBanner>(), nullptr);
    sdk->ShowSmartInterstitial(4);
    Frames(2);
    TestAdOverlay* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(TestAdNetwork::FullScreenShowing(), 1);
    overlay->CloseAd();  // too early: ignored
    Frames(1);
    EXPECT_NE(Overlay(), nullptr);
    Seconds(3);
    Overlay()->CloseAd();
    Seconds(0.2);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(TestAdNetwork::FullScreenShowing(), 0);
    EXPECT_EQ(Count(AdBase::AdEvent::interstitial_opened), 1);
    EXPECT_EQ(Count(AdBase::AdEvent::interstitial_closed), 1);
    Seconds(1);
    EXPECT_TRUE(sdk->Adapter("osprey")->IsInterstitialLoaded());  // the next one
}

// The platform's notice that the app went away and came back reaches the ad layer: back after the
// configured minutes, an interstitial.
TEST_F(NetworkTest, ReturnFromTheBackgroundShowsAnInterstitial) {
    Start({{"ad_provider", "kestrel=1"},
           {"app_opts", "resume_ad=1"},
           {"ad_opts", "full_on=1"},
           {"full_opts", "kestrel_f=1"},
           {"full_opts_extra", "video_menu=10;delay=0;times=0"},
           {"kestrel_ids", "kestrel_f=unit-f"}});
    Seconds(1);
    auto now = std::chrono::system_clock::now();
    sdk->clock = [&] { return now; };
    engine::Platform::NotifyApplicationPause(true);
    now += std::chrono::minutes(3);
    engine::Platform::NotifyApplicationPause(false);
    Frames(2);
    EXPECT_EQ(Overlay(), nullptr);
    engine::Platform::NotifyApplicationPause(true);
    now += std::chrono::minutes(11);
    engine::Platform::NotifyApplicationPause(false);
    Frames(2);
    ASSERT_NE(Overlay(), nullptr);
}
