#pragma once
// The ad orchestrator as the game sees it.
//
// For now there are no ad networks behind it: no video is ever ready, a rewarded video asked for is
// not shown (its callback is neither called nor kept), and the banner and mute requests are
// remembered so the rest of the game can be checked against them.
#include "shell/Callback.h"
#include "shell/Singleton.h"

enum class AdBannerPosition { Top, Bottom, Custom };

class AdSdk : public Singleton<AdSdk> {
public:
    // Given to every adapter before its initialisation; the game sets Top at start-up.
    static AdBannerPosition BANNER_POSITION;

    bool IsVideoReady() const { return false; }
    // Invokes the callback once when a video has been watched to the end; without a callback the
    // finish is broadcast as "MESSAGE_REWARDED_VIDEO_COMPLETE".
    void ShowRewardedVideo(Callback<> callback = {});
    void ShowBanner() { bannerShown = true; }
    void HideBanner() { bannerShown = false; }
    void SetMute() { mute = true; }
    // The quit dialog asked for by the title screen's back key.
    void ShowQuit() { ++quitRequests; }
    // An interstitial on every configured n-th play; with no ad network behind it the request is only
    // counted.
    void ShowSmartInterstitial(int times) { ++smartInterstitialRequests; }

    // Requests so far.
    bool bannerShown = false;
    bool mute = false;
    int quitRequests = 0;
    int smartInterstitialRequests = 0;
};
