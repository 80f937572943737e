#pragma once
// The contract of every ad adapter: one ad network (or the maker's own promotions) behind the ad
// orchestrator. The orchestrator calls Init once, asks the load queries and calls the show
// operations; the adapter reports what happens through SafeCallback, never to the game.
//
//   class AdMine : public AdBase {
//       std::string ToString() const override { return "mine"; }
//       void RequestVideo() override { ...load...; on load: SafeCallback(AdEvent::rewardvideo_loaded); }
//   };
//
// Init reads the adapter's weights under its name ("mine_b", "mine_f", "mine_v", "mine_r" in
// "banner_opts", "full_opts", "video_opts", "rect_opts"), its unit ids from the entry "mine_ids" and
// the retry budget, then requests every format that is switched on and weighted.
#include <ctime>
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "shell/Callback.h"

enum class AdBannerPosition { Top = 0, Bottom = 1, Custom = 2 };

class AdBase {
public:
    enum class AdEvent {
        banner_loaded = 0,
        banner_failed = 1,
        interstitial_loaded = 2,
        interstitial_failed = 3,
        interstitial_opened = 4,
        interstitial_closed = 5,
        rewardvideo_loaded = 6,
        rewardvideo_failed = 7,
        rewardvideo_opened = 8,
        rewardvideo_finished = 9,
        rewardvideo_closed = 10,
        interstitial_request = 11,
        rewardvideo_request = 12,
        banner_request = 13,
        rectangle_request = 14,
        rectangle_loaded = 15,
        rectangle_failed = 16,
    };
    static const char* EventName(AdEvent e);

    AdBase() = default;
    virtual ~AdBase() = default;
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    Callback<AdBase*, AdEvent> eventCallback;
    AdBannerPosition bannerPosition = AdBannerPosition::Bottom;
    int priorityBanner = 0, priorityInterstitial = 0, priorityVideo = 0, priorityRectangle = 0;
    engine::Ref<engine::Node> goParent;
    std::string appKey;
    std::string idBanner, idInterstitial, idVideo, idRectangle;
    bool bannerLoaded = false, rectangleLoaded = false, interstitialLoaded = false;
    int bannerPosX = 0, bannerPosY = 0;
    int retryInterval = 10;
    int retryTimes = 5;
    int bannerRetry = 0, interstitialRetry = 0, rewardVideoRetry = 0, rectangleRetry = 0;
    int bannerStamp = 0, interstitialStamp = 0, rewardedVideoStamp = 0, rectangleStamp = 0;
    int bannerSize = 50;
    bool debugLog = true;

    // The adapter's name: its weights and unit ids are looked up under it.
    virtual std::string ToString() const { return "adbase"; }

    // ---- virtual operations, in slot order
    virtual void ChangeParent(engine::Node* parent) { goParent = parent; }
    virtual void Init(engine::Node* parent, Callback<AdBase*, AdEvent> callback);
    virtual void OnInit() { RequestAd(); }
    virtual void RequestBanner() {}
    virtual void RequestRectangle() {}
    virtual void RequestInterstitial() {}
    virtual void RequestVideo() {}
    virtual void AddTestDevice(const std::string& deviceId) {}
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void ShowInterstitial() {}
    virtual void ShowRewardedVideo() {}
    virtual bool IsBannerLoaded() { return false; }
    virtual bool IsInterstitialLoaded() { return false; }
    virtual bool IsVideoLoaded() { return false; }
    virtual void SetMute() {}
    virtual void SetBannerPosition(AdBannerPosition position) { bannerPosition = position; }
    virtual bool IsRectangleLoaded() { return false; }
    virtual void ShowRectangle(int x, int y) {}
    virtual void HideRectangle() {}

    // ---- for adapters
    // Reports an event to the orchestrator (when one listens).
    void SafeCallback(AdEvent event);
    // Runs the callback after `seconds` of game time, on the orchestrator's clock.
    void DelayRetry(double seconds, std::function<void()> callback);
    // Requests banner, interstitial, rewarded video and rectangle, each only when the configuration
    // switches it on and this adapter weights it above 0, reporting the request event first.
    void RequestAd();
    // "[AdBase <name>] text" at debug level, when debugLog is set.
    void DebugLog(const std::string& text) const;
    // Seconds since 1970 (UTC), as the load stamps keep them.
    static int NowStamp() { return int(std::time(nullptr)); }
};
