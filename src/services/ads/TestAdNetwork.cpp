/*
 * Plays the part of an ad network inside the game, from loading to reward and close. An ad waits
 * out a delay, asks its network whether the load fills, and reports the outcome through onEvent. A
 * banner or rectangle keeps one view that is switched on and off, while a full-screen ad uses up
 * its load, opens a new overlay and turns the overlay's callbacks into events. Tasks and overlays
 * can outlive their ad, so they share an alive flag with it. A count of open overlays across all
 * networks keeps banners out of their way.
 */
#include "services/ads/TestAdNetwork.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "services/ads/AdConfig.h"

const char* AdFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::RewardedVideo: return "rewarded video";
        case AdFormat::Rectangle: return "rectangle";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// Shared by all test networks and read afresh for each load and each full-screen show, so a change
// also reaches ads already created.
TestAdSettings TestAdNetwork::settings;
int TestAdOverlay::showing_ = 0;

// Starts from the values already in out, so a name not given keeps its setting, and writes back
// only at the end, so a bad text changes nothing. For example "fail=2;delay=0.5" sets failLoads
// and loadDelay and leaves both lengths alone.
bool TestAdSettings::Parse(std::string_view text, TestAdSettings& out, std::string& error) {
    TestAdSettings s = out;
    const OptionMap opts = AdConfig::ParserParams2Dict(text);
    for (auto& [name, value] : opts) {
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // The whole value must be a finite number: "1.5s", an empty value and "inf" are all
        // refused.
        const bool number = !value.empty() && end && *end == '\0' && std::isfinite(v);
        if (name == "fail") {
            int n = 0;
            // The comma operator stores the reason and then returns false; the returns below work
            // the same way.
            if (!AdConfig::ParseInt(value, n) || n < -1) return error = "fail needs a count (or -1: never fill)", false;
            s.failLoads = n;
            continue;
        }
        // Tested before the name is looked up, so an unknown name with a bad value is reported as
        // a bad value.
        if (!number || v < 0 || v > 3600) return error = name + " needs seconds between 0 and 3600", false;
        if (name == "delay") s.loadDelay = v;
        else if (name == "video") s.videoSeconds = v;
        else if (name == "skip") s.interstitialSeconds = v;
        else return error = "unknown test ad setting " + name, false;
    }
    // A piece without "=" would be dropped by the option parser: say so rather than ignore it.
    if (!AdConfig::CheckEntry("test", text).empty()) return error = "settings are name=value pairs separated by ';'", false;
    out = s;
    return true;
}

// ---------------------------------------------------------------- the network

TestAdNetwork* TestAdNetwork::Get(const std::string& name) {
    // Networks live on nodes in the scene, so without a running engine there is none to give and
    // the result is null.
    engine::Engine* eng = engine::Engine::Current();
    if (!eng) return nullptr;
    for (TestAdNetwork* n : eng->FindComponentsOfType<TestAdNetwork>(true))
        if (n->name_ == name) return n;
    // The node is kept across scene loads, so later calls find the same network with its load
    // counts intact.
    engine::Node* host = eng->SceneRoot()->CreateChild("(ad network) " + name);
    eng->DontDestroyOnLoad(host);
    auto* network = host->AddComponent<TestAdNetwork>();
    network->name_ = name;
    return network;
}

bool TestAdNetwork::Initialize(const std::string& appKey) {
    initialized_ = true;
    return true;
}

// Counts a load and decides it. With failLoads at 2, loads 1 and 2 fail and load 3 fills; with -1
// the first test is false every time. The count covers all formats of this network, so a banner's
// load can use up a failure meant for a video. Answer calls this after the delay, so a load that
// was replaced meanwhile is not counted.
bool TestAdNetwork::NextLoadFills() {
    ++loads_;
    const bool fills = settings.failLoads >= 0 && loads_ > settings.failLoads;
    if (!fills) ++failed_;
    return fills;
}

int TestAdNetwork::FullScreenShowing() { return TestAdOverlay::showing_; }

namespace {

class TestAd : public AdNetworkAd {
public:
    TestAd(TestAdNetwork* network, AdFormat format, std::string unitId, engine::Node* parent)
        : network_(network), format_(format), unitId_(std::move(unitId)), parent_(parent) {}
    // The flag is cleared first, so neither a waiting Answer nor an overlay callback touches this
    // ad afterwards. An overlay still open is closed without a Closed event.
    ~TestAd() override {
        *alive_ = false;
        if (banner_) engine::Node::Destroy(banner_->node());
        if (overlay_) overlay_->Close(false);
    }

    AdFormat Format() const override { return format_; }
    const std::string& UnitId() const override { return unitId_; }
    bool IsLoaded() const override { return loaded_; }

    void Load() override {
        if (!network_) return;
        // A new load replaces one still waiting: the older task finds a different generation and
        // ends without an event.
        ++generation_;
        network_->StartTask(Answer(alive_, generation_));
    }

    bool Show() override {
        if (!loaded_) return false;
        if (format_ == AdFormat::Banner || format_ == AdFormat::Rectangle) return ShowView();
        return ShowFullScreen();
    }

    void Hide() override {
        if (banner_) banner_->node()->SetActive(false);
    }

    void SetPosition(AdViewPosition position, engine::Vec2 point) override {
        position_ = position;
        point_ = point;
        if (banner_) banner_->Place(position_, point_);
    }

private:
    engine::Task Answer(std::shared_ptr<bool> alive, int generation) {
        co_await engine::WaitRealSeconds(TestAdNetwork::settings.loadDelay);
        // The flag is tested first because the ad may be gone after the wait, and the other two
        // tests read its members. The task holds its own reference to the flag, which keeps it
        // valid.
        if (!*alive || generation != generation_ || !network_) co_return;
        if (network_->NextLoadFills()) {
            loaded_ = true;
            Emit({AdNetworkEvent::Kind::Loaded, ""});
        } else {
            loaded_ = false;
            Emit({AdNetworkEvent::Kind::FailedToLoad, "no fill (test network told to fail)"});
        }
    }

    void Emit(const AdNetworkEvent& e) {
        if (onEvent) onEvent(e);
    }

    // Creates the view on the first show and reuses it later, so Impression is reported once per
    // view and a show after Hide only switches it back on.
    bool ShowView() {
        if (!banner_) {
            engine::Node* parent = parent_ ? parent_.get() : nullptr;
            if (!parent) return false;
            engine::Node* n = engine::Instantiate("Prefabs/TestAdBanner", parent);
            banner_ = n ? n->GetComponent<TestAdBanner>() : nullptr;
            if (!banner_) {
                if (n) engine::Node::Destroy(n);
                return false;
            }
            banner_->SetLabel(std::string(format_ == AdFormat::Banner ? "Test banner" : "Test rectangle") + " \xC2\xB7 " +
                              network_->Name());
            // The size is set before Place, which keeps whatever size it finds.
            if (format_ == AdFormat::Rectangle) banner_->node()->SetSize({600, 500});
            banner_->Place(position_, point_);
            Emit({AdNetworkEvent::Kind::Impression, ""});
        }
        banner_->node()->SetActive(true);
        return true;
    }

    bool ShowFullScreen() {
        engine::Node* parent = parent_ ? parent_.get() : nullptr;
        // One overlay at a time per ad: a second show is refused until the first has closed.
        if (!parent || overlay_) return false;
        TestAdOverlay* overlay = QZFloatDialog::Create<TestAdOverlay>(parent, "TestAdFullScreen");
        if (!overlay) return false;
        overlay_ = overlay;
        // A shown ad is used up: the next show needs a new load.
        loaded_ = false;
        const bool video = format_ == AdFormat::RewardedVideo;
        // The callbacks hold the flag as well as this, and test it before using this, since the
        // overlay may still call after the ad is gone.
        std::shared_ptr<bool> alive = alive_;
        overlay->Begin(
            video, network_->Name(), unitId_,
            video ? TestAdNetwork::settings.videoSeconds : TestAdNetwork::settings.interstitialSeconds,
            [this, alive] {
                if (*alive) Emit({AdNetworkEvent::Kind::Rewarded, ""});
            },
            [this, alive] {
                if (!*alive) return;
                // Cleared before the event goes out, so a handler of Closed finds the ad free for
                // its next full-screen show.
                overlay_ = nullptr;
                Emit({AdNetworkEvent::Kind::Closed, ""});
            });
        Emit({AdNetworkEvent::Kind::Opened, ""});
        Emit({AdNetworkEvent::Kind::Impression, ""});
        return true;
    }

    engine::Ref<TestAdNetwork> network_;
    AdFormat format_;
    std::string unitId_;
    engine::Ref<engine::Node> parent_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int generation_ = 0;
    bool loaded_ = false;
    AdViewPosition position_ = AdViewPosition::Bottom;
    engine::Vec2 point_{};
    engine::Ref<TestAdBanner> banner_;
    engine::Ref<TestAdOverlay> overlay_;
};

}  // namespace

std::unique_ptr<AdNetworkAd> TestAdNetwork::CreateAd(AdFormat format, const std::string& unitId, engine::Node* parent) {
    return std::make_unique<TestAd>(this, format, unitId, parent);
}

// ---------------------------------------------------------------- the full-screen ad

void TestAdOverlay::Begin(bool video, const std::string& network, const std::string& unitId, double seconds,
                          std::function<void()> onReward, std::function<void()> onClosed) {
    video_ = video;
    seconds_ = seconds;
    elapsed_ = 0;
    onReward_ = std::move(onReward);
    onClosed_ = std::move(onClosed);
    // Each overlay adds itself to the shared count at most once; CloseAd and OnDestroy test the
    // same flag, so it is also taken off only once.
    if (!counted_) {
        counted_ = true;
        ++showing_;
    }
    if (mTitle) mTitle->SetText(video ? "Test rewarded video" : "Test interstitial");
    if (mNetwork) mNetwork->SetText(network + " \xC2\xB7 " + unitId);
    Show(false);
    Refresh();
}

double TestAdOverlay::Remaining() const { return std::max(0.0, seconds_ - elapsed_); }

void TestAdOverlay::Refresh() {
    // Rounded up, so 2.2 seconds left reads 3 and 0 appears only at the end. The tiny subtraction
    // keeps rounding noise just above 2 from reading 3.
    const int left = int(std::ceil(Remaining() - 1e-9));
    // A length of zero shows a full bar and avoids dividing by zero.
    if (mProgress) mProgress->SetFillAmount(seconds_ > 0 ? float(std::min(1.0, elapsed_ / seconds_)) : 1.0f);
    if (video_) {
        if (mCountDown) mCountDown->SetText(rewarded_ ? "Reward earned!" : "Reward in " + std::to_string(left));
        if (mHint)
            mHint->SetText(rewarded_ ? "Close the video to collect it." : "Closing the video now gives no reward.");
        if (mCloseBtn) mCloseBtn->SetActive(true);
    } else {
        const bool closable = Remaining() <= 0;
        if (mCountDown) mCountDown->SetText(closable ? "" : "You can close this ad in " + std::to_string(left));
        if (mHint) mHint->SetText("This is a test ad.");
        if (mCloseBtn) mCloseBtn->SetActive(closable);
    }
}

void TestAdOverlay::Update() {
    QZFloatDialog::Update();
    if (closed_) return;
    // Unscaled time, so the count-down does not depend on the game's time scale.
    elapsed_ += engine::E().UnscaledDeltaTime();
    // The reward falls due in the first frame that reaches the full length, and the flag keeps it
    // to one. A video stays open afterwards until it is closed.
    if (video_ && !rewarded_ && elapsed_ >= seconds_) {
        rewarded_ = true;
        if (onReward_) onReward_();
    }
    Refresh();
}

void TestAdOverlay::LateUpdate() {
    // In front of whatever opened after it.
    if (node()->Parent() && node()->SiblingIndex() != int(node()->Parent()->ChildCount()) - 1)
        node()->SetAsLastSibling();
}

void TestAdOverlay::CloseAd() {
    if (closed_) return;
    // An interstitial cannot be closed early by any caller of this method, even if its button were
    // visible. A video passes at any time.
    if (!video_ && Remaining() > 0) return;
    closed_ = true;
    if (counted_) {
        counted_ = false;
        --showing_;
    }
    // The callback is moved to a local, so it can run after Close without relying on the overlay's
    // members. The count is already down by then, so a handler sees this ad as gone.
    auto done = std::move(onClosed_);
    Close(false);
    if (done) done();
}

void TestAdOverlay::BackKey() {
    // The back key closes an interstitial once it may be closed; a video keeps playing.
    if (!video_) CloseAd();
}

// Covers an overlay destroyed without CloseAd, such as when its ad is deleted; otherwise the
// shared count would stay up and banners would stay hidden.
void TestAdOverlay::OnDestroy() {
    if (counted_) {
        counted_ = false;
        --showing_;
    }
    QZFloatDialog::OnDestroy();
}

// ---------------------------------------------------------------- the banner

void TestAdBanner::SetLabel(const std::string& text) {
    if (mLabel) mLabel->SetText(text);
}

// Anchor and pivot get the same point, so the view's own edge or centre sits on the parent's: at
// Top, the middle of its top edge meets the middle of the parent's. Only Custom uses point, as an
// offset from the parent's centre.
void TestAdBanner::Place(AdViewPosition position, engine::Vec2 point) {
    engine::Node* n = node();
    const engine::Vec2 size = n->Size();
    switch (position) {
        case AdViewPosition::Top:
            n->SetAnchors({0.5f, 1}, {0.5f, 1});
            n->SetPivot({0.5f, 1});
            n->SetAnchoredPosition({0, 0});
            break;
        case AdViewPosition::Bottom:
            n->SetAnchors({0.5f, 0}, {0.5f, 0});
            n->SetPivot({0.5f, 0});
            n->SetAnchoredPosition({0, 0});
            break;
        case AdViewPosition::Center:
        case AdViewPosition::Custom:
            n->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            n->SetPivot({0.5f, 0.5f});
            n->SetAnchoredPosition(position == AdViewPosition::Custom ? point : engine::Vec2{0, 0});
            break;
    }
    // The size read at the start is put back, so changing the anchors cannot leave the view at
    // another size.
    n->SetSize(size);
}

void TestAdBanner::LateUpdate() {
    // A network's banner sits over the app; a full-screen ad covers it.
    if (mStrip) mStrip->SetActive(TestAdNetwork::FullScreenShowing() == 0);
    // The banner stays put while a full-screen ad shows; otherwise it and the overlay, which also
    // moves itself last, could trade places every frame. Only the strip is switched above, not the
    // node, so a banner hidden through Hide stays hidden.
    if (node()->Parent() && node()->SiblingIndex() != int(node()->Parent()->ChildCount()) - 1 &&
        TestAdNetwork::FullScreenShowing() == 0)
        node()->SetAsLastSibling();
}

PELLORIA_COMPONENT(TestAdOverlay);
PELLORIA_COMPONENT(TestAdBanner);
