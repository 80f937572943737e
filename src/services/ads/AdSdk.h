#pragma once
// The ad layer as the game sees it: which adapter serves each banner, interstitial, rewarded video
// or rectangle, interstitial pacing, an ad on return to the app, and the adapters' events turned
// into messages on the bus.
//
//   if (AdSdk::Instance()->IsVideoReady())
//       AdSdk::Instance()->ShowRewardedVideo([] { PayTheReward(); });  // once, the frame after the end
//   AdSdk::Instance()->ShowRewardedVideo();   // no callback: "MESSAGE_REWARDED_VIDEO_COMPLETE" instead
//   AdSdk::Instance()->ShowSmartInterstitial(playTimes);               // on every configured n-th count
//
// Every adapter event is handled one frame after the adapter reported it, and broadcast as
// "MESSAGE_ADSDK_EVENT" (Callback<AdBase*, AdBase::AdEvent>).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "services/ads/AdBase.h"
#include "services/ads/AdSelfBase.h"
#include "shell/Callback.h"
#include "shell/Singleton.h"

class AdSdk : public Singleton<AdSdk> {
public:
    static constexpr const char* MESSAGE_ADSDK_EVENT = "MESSAGE_ADSDK_EVENT";
    static constexpr const char* MESSAGE_REWARDED_VIDEO_COMPLETE = "MESSAGE_REWARDED_VIDEO_COMPLETE";
    static constexpr const char* MESSAGE_REWARDED_DOWNLOAD_COMPLETE = "MESSAGE_REWARDED_DOWNLOAD_COMPLETE";

    // Given to every adapter before its initialisation; the game sets Top at start-up.
    static AdBannerPosition BANNER_POSITION;
    // Use the packaged default configuration from the start (set from the settings asset).
    static bool FORCE_LOCALCONFIG;

    using Factory = std::function<std::unique_ptr<AdBase>(const std::string& providerKey)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The live adapters, in creation order, under their provider keys.
    std::vector<std::pair<std::string, std::unique_ptr<AdBase>>> adList;
    AdBase* currentBanner = nullptr;
    engine::Ref<engine::Node> canvasGo;
    bool isInited = false;
    bool isAdInited = false;
    bool showSelfAd = false;
    bool showBanner = true;
    bool isLandscape = false;
    std::chrono::system_clock::time_point pauseDT{};
    AdSelfBase* selfAdWrapper = nullptr;
    std::vector<std::string> recommendAds;
    bool mute = false;
    Callback<> rewardedVideoFinishCallback;
    Factory createAdItem;
    std::function<void(std::shared_ptr<SelfAdCampaign>)> onShowQuitDialog;
    std::function<bool()> isQuitDialogActive;
    std::function<bool()> checkShowBanner;
    std::function<bool()> checkShowSelfAd;
    // Whether the player has rated the game (the rating controller sets it); none: not rated.
    std::function<bool()> isPlayerRated;
    // The campaign store's look-ups (the self-promotion layer sets them); none: no campaigns.
    std::function<std::shared_ptr<SelfAdCampaign>(const std::string& id, bool portrait)> tryGetAdCampaign;
    std::function<std::shared_ptr<SelfAdCampaign>(bool portrait)> getInterstitialCampaign;
    // Requests so far (for inspection).
    int quitRequests = 0;
    int smartInterstitialRequests = 0;
    // Local time, for the time spent in the background (tests set their own).
    Clock clock = [] { return std::chrono::system_clock::now(); };

    // ---- start-up
    void Init(engine::Node* parent, Factory factory);

    // ---- events
    void OnAdEvent(AdBase* adapter, AdBase::AdEvent event);

    // ---- interstitials
    void ShowInterstitial(const std::vector<std::string>& exclude = {});
    void ShowInterstitial(std::shared_ptr<SelfAdCampaign> campaign, const std::string& tracking);
    void ShowSmartInterstitial(int times, const std::vector<std::string>& exclude = {});

    // ---- rewarded videos
    bool IsVideoReady();
    void ShowRewardedVideo(Callback<> callback = {});

    // ---- rectangles
    bool IsRectangleReady();
    void ShowRectangle(int x, int y);

    // ---- banners
    void ShowBanner();
    void HideBanner();
    void DoShowBanner();
    void DoHideBanner();
    bool CanShowBanner();

    // ---- quit pop-up and the maker's promotions
    void ShowQuit();
    bool IsShowSelfAd();
    bool IsShowingQuitDialog();
    std::shared_ptr<SelfAdCampaign> GetRecommendCampaign();
    void ParseRecommendOpt();

    // ---- the app
    void OnApplicationPause(bool paused);
    void SetOrientation(bool landscape, bool reqAd = false);
    bool IsLandscape() const { return isLandscape; }
    void SetMute() { mute = true; }
    void SentToBack();
    void DelayCallback(double seconds, std::function<void()> callback);

    void SetQuitDialogActiveCallBack(std::function<bool()> f) { isQuitDialogActive = std::move(f); }
    void SetShowQuitDialogCallBack(std::function<void(std::shared_ptr<SelfAdCampaign>)> f) {
        onShowQuitDialog = std::move(f);
    }
    void SetCheckShowBanner(std::function<bool()> f) { checkShowBanner = std::move(f); }
    void SetCheckShowSelfAd(std::function<bool()> f) { checkShowSelfAd = std::move(f); }

    void DebugFunction();
    static void DebugLog(const std::string& text);

    // The adapter under a provider key; null when none was made.
    AdBase* Adapter(const std::string& providerKey) const;
    // Whether the player has rated (isPlayerRated), used by ad_after_rate.
    bool PlayerHasRated() const { return isPlayerRated && isPlayerRated(); }

    // The weighted choice over (weight, adapter) in creation order with a draw r in [0, total):
    // `strict` (rewarded videos) takes the first whose running total is > r, otherwise the first whose
    // running total is >= r. Null when the list is empty.
    static AdBase* ChooseWeighted(const std::vector<std::pair<int, AdBase*>>& weighted, int draw, bool strict);
    // Total of the weights.
    static int TotalWeight(const std::vector<std::pair<int, AdBase*>>& weighted);

private:
    engine::Task WaitForConfig();
    engine::Task CreateAdapters();
    engine::Task ForwardEvent(AdBase* adapter, AdBase::AdEvent event);
    engine::Task DelayedInterstitial(AdBase* adapter);
    engine::Task Delay(double seconds, std::function<void()> callback);
    engine::Task RequestAgain();
    bool HeldBackForRating() const;
    bool IsPortrait() const { return !isLandscape; }
};
