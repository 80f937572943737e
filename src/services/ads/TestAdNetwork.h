#pragma once
// The ad network that runs here: like a network's own test mode, it fills every unit with a test ad
// after a delay, draws full-screen interstitials and rewarded videos with a count-down and a close
// button, and a banner strip. It can be told to fail loads so the retry paths run.
//
//   TestAdNetwork::settings = TestAdSettings{.loadDelay = 0.5, .failLoads = 2};   // or --ads test:fail=2
//   AdNetworkClient* kestrel = TestAdNetwork::Get("kestrel");     // one per network name and run
//
// A rewarded video reports Rewarded only when its count-down has run out; closing it earlier gives
// nothing. Times are game seconds (unscaled), so headless runs count them frame by frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "services/ads/AdNetworkClient.h"
#include "shell/QZFloatDialog.h"

struct TestAdSettings {
    double loadDelay = 1.0;           // seconds before a load answers
    int failLoads = 0;                // loads of each network that fail before it fills; -1: it never fills
    double videoSeconds = 5.0;        // length of a rewarded video
    double interstitialSeconds = 3.0; // before an interstitial can be closed
    // "delay=S;fail=N;video=S;skip=S" (any subset). False with the reason on a bad name or value.
    static bool Parse(std::string_view text, TestAdSettings& out, std::string& error);
};

class TestAdNetwork : public engine::Component, public AdNetworkClient {
public:
    static TestAdSettings settings;

    // The network of that name in this run (made on first use, kept across scene loads).
    static TestAdNetwork* Get(const std::string& name);

    std::string Name() const override { return name_; }
    bool Initialize(const std::string& appKey) override;
    bool IsInitialized() const override { return initialized_; }
    std::unique_ptr<AdNetworkAd> CreateAd(AdFormat format, const std::string& unitId, engine::Node* parent) override;
    void SetMuted(bool muted) override { muted_ = muted; }
    bool Muted() const { return muted_; }
    void AddTestDevice(const std::string& deviceId) override { testDevices_.push_back(deviceId); }
    const std::vector<std::string>& TestDevices() const { return testDevices_; }
    void SetMetadata(const std::string& category, const std::map<std::string, std::string>& values) override {
        metadata_[category] = values;
    }
    // The metadata categories given so far, by name.
    const std::map<std::string, std::map<std::string, std::string>>& Metadata() const { return metadata_; }

    // Loads started and failed so far (every format).
    int LoadCount() const { return loads_; }
    int FailedLoadCount() const { return failed_; }
    // Full-screen test ads on screen now, of every network.
    static int FullScreenShowing();

    // Internal: decides one load's outcome (counts it).
    bool NextLoadFills();

private:
    std::string name_;
    bool initialized_ = false;
    bool muted_ = false;
    std::vector<std::string> testDevices_;
    std::map<std::string, std::map<std::string, std::string>> metadata_;
    int loads_ = 0, failed_ = 0;
};

// The drawn full-screen ad: "Prefabs/TestAdFullScreen". A pop-up of the service layer, so the screen
// under it counts as paused while it shows.
class TestAdOverlay : public QZFloatDialog {
public:
    engine::Ref<engine::Text> mTitle, mNetwork, mCountDown, mHint;
    engine::Ref<engine::Image> mProgress;
    engine::Ref<engine::Node> mCloseBtn;

    // A rewarded video (`seconds` long, reward at the end) or an interstitial (closable after
    // `seconds`). `onReward` runs once at the end of a video; `onClosed` when the ad has gone.
    void Begin(bool video, const std::string& network, const std::string& unitId, double seconds,
               std::function<void()> onReward, std::function<void()> onClosed);
    // The close button: closes when allowed (a video at any time, forfeiting an unearned reward).
    void CloseAd();
    bool Rewarded() const { return rewarded_; }
    double Remaining() const;

    void Update() override;
    void LateUpdate() override;
    void BackKey() override;
    void OnDestroy() override;

    static void Describe(engine::ComponentType<TestAdOverlay>& t) {
        QZFloatDialog::Describe(t);
        t.Field("mTitle", &TestAdOverlay::mTitle);
        t.Field("mNetwork", &TestAdOverlay::mNetwork);
        t.Field("mCountDown", &TestAdOverlay::mCountDown);
        t.Field("mHint", &TestAdOverlay::mHint);
        t.Field("mProgress", &TestAdOverlay::mProgress);
        t.Field("mCloseBtn", &TestAdOverlay::mCloseBtn);
        t.Handler("CloseAd", &TestAdOverlay::CloseAd);
    }

private:
    void Refresh();
    bool video_ = false;
    bool rewarded_ = false;
    bool closed_ = false;
    double seconds_ = 0, elapsed_ = 0;
    std::function<void()> onReward_, onClosed_;
    static int showing_;
    bool counted_ = false;
    friend class TestAdNetwork;
};

// The drawn banner strip: "Prefabs/TestAdBanner". Stays in front of the game's screens and pop-ups,
// and out of the way while a full-screen ad shows.
class TestAdBanner : public engine::Component {
public:
    engine::Ref<engine::Text> mLabel;
    engine::Ref<engine::Node> mStrip;

    void Place(AdViewPosition position, engine::Vec2 point);
    void SetLabel(const std::string& text);
    void LateUpdate() override;

    static void Describe(engine::ComponentType<TestAdBanner>& t) {
        t.Field("mLabel", &TestAdBanner::mLabel);
        t.Field("mStrip", &TestAdBanner::mStrip);
    }
};
