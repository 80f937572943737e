/*
 * The shared part of the ad adapters: reading their settings, starting their first requests and
 * reporting their events. Init takes the retry budget, weights and unit ids from AdConfig under
 * the name ToString gives, then hands over to OnInit, which by default runs RequestAd. Events go
 * out through SafeCallback and delayed work goes to AdSdk. The configuration should be ready
 * before Init, since until then GetOpts returns empty maps and the weights keep their present
 * values.
 */
#include "services/ads/AdBase.h"

#include "services/QZLog.h"
#include "services/ads/AdConfig.h"
#include "services/ads/AdSdk.h"

const char* AdBase::EventName(AdEvent e) {
    switch (e) {
        case AdEvent::banner_loaded: return "banner_loaded";
        case AdEvent::banner_failed: return "banner_failed";
        case AdEvent::interstitial_loaded: return "interstitial_loaded";
        case AdEvent::interstitial_failed: return "interstitial_failed";
        case AdEvent::interstitial_opened: return "interstitial_opened";
        case AdEvent::interstitial_closed: return "interstitial_closed";
        case AdEvent::rewardvideo_loaded: return "rewardvideo_loaded";
        case AdEvent::rewardvideo_failed: return "rewardvideo_failed";
        case AdEvent::rewardvideo_opened: return "rewardvideo_opened";
        case AdEvent::rewardvideo_finished: return "rewardvideo_finished";
        case AdEvent::rewardvideo_closed: return "rewardvideo_closed";
        case AdEvent::interstitial_request: return "interstitial_request";
        case AdEvent::rewardvideo_request: return "rewardvideo_request";
        case AdEvent::banner_request: return "banner_request";
        case AdEvent::rectangle_request: return "rectangle_request";
        case AdEvent::rectangle_loaded: return "rectangle_loaded";
        case AdEvent::rectangle_failed: return "rectangle_failed";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

void AdBase::Init(engine::Node* parent, Callback<AdBase*, AdEvent> callback) {
    auto* config = AdConfig::Instance();
    if (config) {
        retryInterval = config->retry_interval;
        retryTimes = config->retry_times;
    }
    // Stored before OnInit runs, so that the request events sent from there already reach the
    // listener.
    eventCallback = std::move(callback);
    bannerRetry = interstitialRetry = rewardVideoRetry = 0;
    bannerLoaded = interstitialLoaded = false;
    goParent = parent;

    // The virtual name decides the keys: an adapter named "kestrel2" reads "kestrel2_b" from
    // "banner_opts" and its ids from "kestrel2_ids".
    const std::string name = ToString();
    if (config) {
        // The present weight is the default, so a missing or malformed entry leaves it alone; with
        // the initial 0 the format is not requested.
        priorityBanner = AdConfig::GetOptAsInt(config->GetOpts("banner_opts"), name + "_b", priorityBanner);
        priorityInterstitial = AdConfig::GetOptAsInt(config->GetOpts("full_opts"), name + "_f", priorityInterstitial);
        priorityVideo = AdConfig::GetOptAsInt(config->GetOpts("video_opts"), name + "_v", priorityVideo);
        priorityRectangle = AdConfig::GetOptAsInt(config->GetOpts("rect_opts"), name + "_r", priorityRectangle);
    }
    DebugLog("GetPriority priorityBanner:" + std::to_string(priorityBanner) +
             ", priorityInterstitial:" + std::to_string(priorityInterstitial) +
             ", priorityVideo:" + std::to_string(priorityVideo) +
             ", priorityRectangle:" + std::to_string(priorityRectangle));

    const OptionMap ids = config ? config->GetOpts(name + "_ids") : OptionMap{};
    // Without an entry the ids stay as they were and Init carries on. With one, an id it does not
    // name becomes empty.
    if (ids.empty()) {
        DebugLog("GetAdIds get ad ids failed.");
    } else {
        idBanner = AdConfig::GetOptAsString(ids, name + "_b", "");
        idInterstitial = AdConfig::GetOptAsString(ids, name + "_f", "");
        idVideo = AdConfig::GetOptAsString(ids, name + "_v", "");
        idRectangle = AdConfig::GetOptAsString(ids, name + "_r", "");
        appKey = AdConfig::GetOptAsString(ids, "app_key", "");
    }
    // Comes last, because OnInit may request ads at once and needs the ids, weights and retry
    // budget set above.
    OnInit();
}

void AdBase::SafeCallback(AdEvent event) {
    if (eventCallback) eventCallback(this, event);
}

void AdBase::DelayRetry(double seconds, std::function<void()> callback) {
    // Without an AdSdk instance the callback is dropped and never runs.
    if (auto* sdk = AdSdk::Instance()) sdk->DelayCallback(seconds, std::move(callback));
}

void AdBase::RequestAd() {
    auto* config = AdConfig::Instance();
    if (!config) return;
    // Both gates must be open: the switch holds for all adapters, the weight for this one. A
    // weight of 0 or below keeps the format off here.
    if (config->showBanner && priorityBanner > 0) {
        SafeCallback(AdEvent::banner_request);
        RequestBanner();
    }
    if (config->showInterstitial && priorityInterstitial > 0) {
        SafeCallback(AdEvent::interstitial_request);
        RequestInterstitial();
    }
    if (config->showRewardedVideo && priorityVideo > 0) {
        SafeCallback(AdEvent::rewardvideo_request);
        RequestVideo();
    }
    if (config->showRectangle && priorityRectangle > 0) {
        SafeCallback(AdEvent::rectangle_request);
        RequestRectangle();
    }
}

void AdBase::DebugLog(const std::string& text) const {
    if (debugLog) QZLog::Debug("[AdBase " + ToString() + "] " + text);
}
