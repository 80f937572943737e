/*
 * Drives one ad network client through four formats, each with its own slot, unit id, loaded flag
 * and retry counter. Control goes out through Request or Reload to the ad object's Load, and comes
 * back through its onEvent handler into OnNetworkEvent, which updates the flags, schedules retries
 * or the next load and passes adapter events upward. Handlers and delayed retries outlive a single
 * call, so they hold a weak pointer to `alive_` and test it before they touch the adapter. Unit
 * ids have to be set before a format is requested, since Request reads them at that moment.
 */
#include "services/ads/AdNetworkAdapter.h"

AdNetworkAdapter::AdNetworkAdapter(std::string name, AdNetworkClient* client)
    : name_(std::move(name)), client_(client) {}

// Pending retries and event handlers hold only weak pointers to this flag, so they find it expired
// afterwards; writing false also stops one that holds a locked copy at this moment.
AdNetworkAdapter::~AdNetworkAdapter() { *alive_ = false; }

void AdNetworkAdapter::OnInit() {
    // Adapters that share a client initialise it once: the first one passes its key, and later
    // ones find it initialised.
    if (client_ && !client_->IsInitialized()) client_->Initialize(appKey);
    AdBase::OnInit();
}

const std::string& AdNetworkAdapter::UnitIdOf(AdFormat format) const {
    switch (format) {
        case AdFormat::Banner: return idBanner;
        case AdFormat::Interstitial: return idInterstitial;
        case AdFormat::RewardedVideo: return idVideo;
        case AdFormat::Rectangle: return idRectangle;
    }
    // Reached only by a value outside the enum, which is treated as a banner, as in RetryOf.
    return idBanner;
}

// Returns a reference so that OnNetworkEvent can count up or reset the format's own counter in
// place.
int& AdNetworkAdapter::RetryOf(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return bannerRetry;
        case AdFormat::Interstitial: return interstitialRetry;
        case AdFormat::RewardedVideo: return rewardVideoRetry;
        case AdFormat::Rectangle: return rectangleRetry;
    }
    return bannerRetry;
}

// For banners and rectangles these flags are what the IsLoaded queries return; the interstitial
// and video queries ask the ad object instead.
void AdNetworkAdapter::SetLoaded(AdFormat format, bool loaded) {
    switch (format) {
        case AdFormat::Banner: bannerLoaded = loaded; break;
        case AdFormat::Interstitial: interstitialLoaded = loaded; break;
        case AdFormat::RewardedVideo: videoLoaded_ = loaded; break;
        case AdFormat::Rectangle: rectangleLoaded = loaded; break;
    }
}

void AdNetworkAdapter::Request(AdFormat format) {
    if (!client_) return;
    const std::string& id = UnitIdOf(format);
    if (id.empty()) {
        DebugLog(std::string(AdFormatName(format)) + " id empty.");
        return;
    }
    Slot& slot = SlotOf(format);
    // The old ad goes and the flag is cleared before the new one is created, so when CreateAd
    // returns null the format simply counts as not loaded.
    slot.ad.reset();
    SetLoaded(format, false);
    slot.ad = client_->CreateAd(format, id, goParent.get());
    if (!slot.ad) return;
    std::weak_ptr<bool> alive = alive_;
    // The event does not say which format it belongs to, so the handler captures it. It is
    // attached before Load so that the result has a receiver.
    slot.ad->onEvent = [this, alive, format](const AdNetworkEvent& e) {
        if (auto a = alive.lock(); a && *a) OnNetworkEvent(format, e);
    };
    slot.ad->Load();
}

// Keeps the existing ad object with its handler; only an empty slot takes the longer way through
// Request, which creates both.
void AdNetworkAdapter::Reload(AdFormat format) {
    Slot& slot = SlotOf(format);
    if (slot.ad) slot.ad->Load();
    else Request(format);
}

void AdNetworkAdapter::OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) {
    using Kind = AdNetworkEvent::Kind;
    // Both tables are indexed by the numeric value of AdFormat, so their order must follow the
    // enum: Banner, Interstitial, RewardedVideo, Rectangle.
    static const AdEvent loadedEvent[] = {AdEvent::banner_loaded, AdEvent::interstitial_loaded,
                                          AdEvent::rewardvideo_loaded, AdEvent::rectangle_loaded};
    static const AdEvent failedEvent[] = {AdEvent::banner_failed, AdEvent::interstitial_failed,
                                          AdEvent::rewardvideo_failed, AdEvent::rectangle_failed};
    const int f = int(format);
    switch (e.kind) {
        case Kind::Loaded: {
            SetLoaded(format, true);
            RetryOf(format) = 0;
            const int now = NowStamp();
            if (format == AdFormat::Banner) bannerStamp = now;
            if (format == AdFormat::Interstitial) interstitialStamp = now;
            if (format == AdFormat::RewardedVideo) rewardedVideoStamp = now;
            if (format == AdFormat::Rectangle) rectangleStamp = now;
            // Views appear only when the orchestrator asks for them.
            if ((format == AdFormat::Banner || format == AdFormat::Rectangle) && SlotOf(format).ad) SlotOf(format).ad->Hide();
            DebugLog(std::string(AdFormatName(format)) + " loaded");
            SafeCallback(loadedEvent[f]);
            break;
        }
        case Kind::FailedToLoad: {
            SetLoaded(format, false);
            DebugLog(std::string(AdFormatName(format)) + " failed to load: " + e.message);
            int& retry = RetryOf(format);
            // With `retryTimes` 2, the first and second failure in a row each schedule a reload
            // and the third does not. The counter then stays at 2 until a Loaded event resets it;
            // a new Request leaves it alone.
            if (retry < retryTimes) {
                ++retry;
                std::weak_ptr<bool> alive = alive_;
                DelayRetry(retryInterval, [this, alive, format] {
                    if (auto a = alive.lock(); a && *a) Reload(format);
                });
            }
            SafeCallback(failedEvent[f]);
            break;
        }
        case Kind::Opened:
            if (format == AdFormat::RewardedVideo) {
                getReward = false;
                SafeCallback(AdEvent::rewardvideo_opened);
            }
            break;
        case Kind::Rewarded:
            if (format == AdFormat::RewardedVideo) getReward = true;
            break;
        case Kind::Closed:
            if (format == AdFormat::Interstitial) {
                interstitialLoaded = false;
                Reload(format);
                SafeCallback(AdEvent::interstitial_closed);
            } else if (format == AdFormat::RewardedVideo) {
                // The result is copied and the flag cleared before reloading, so the next video
                // starts without a reward. When earned, finished is reported ahead of closed.
                const bool earned = getReward;
                getReward = false;
                videoLoaded_ = false;
                Reload(format);
                if (earned) SafeCallback(AdEvent::rewardvideo_finished);
                SafeCallback(AdEvent::rewardvideo_closed);
            }
            break;
        case Kind::Impression:
        case Kind::Clicked: break;
    }
}

void AdNetworkAdapter::AddTestDevice(const std::string& deviceId) {
    if (client_) client_->AddTestDevice(deviceId);
}

void AdNetworkAdapter::ShowBanner() {
    Slot& slot = SlotOf(AdFormat::Banner);
    if (!bannerLoaded || !slot.ad) return;
    // The position is applied on each show, so a changed `bannerPosition` or custom point takes
    // effect the next time the banner is shown.
    switch (bannerPosition) {
        case AdBannerPosition::Top: slot.ad->SetPosition(AdViewPosition::Top); break;
        case AdBannerPosition::Bottom: slot.ad->SetPosition(AdViewPosition::Bottom); break;
        case AdBannerPosition::Custom:
            slot.ad->SetPosition(AdViewPosition::Custom, {float(bannerPosX), float(bannerPosY)});
            break;
    }
    slot.ad->Show();
}

void AdNetworkAdapter::HideBanner() {
    if (auto& ad = SlotOf(AdFormat::Banner).ad) ad->Hide();
}

bool AdNetworkAdapter::IsInterstitialLoaded() {
    auto& ad = SlotOf(AdFormat::Interstitial).ad;
    return ad && ad->IsLoaded();
}

bool AdNetworkAdapter::IsVideoLoaded() {
    auto& ad = SlotOf(AdFormat::RewardedVideo).ad;
    return ad && ad->IsLoaded();
}

void AdNetworkAdapter::ShowInterstitial() {
    auto& ad = SlotOf(AdFormat::Interstitial).ad;
    if (!ad || !ad->IsLoaded()) return;
    // The flag falls only when the ad accepted the show; a refused one keeps its state.
    if (ad->Show()) interstitialLoaded = false;
}

void AdNetworkAdapter::ShowRewardedVideo() {
    auto& ad = SlotOf(AdFormat::RewardedVideo).ad;
    if (!ad || !ad->IsLoaded()) return;
    if (ad->Show()) videoLoaded_ = false;
}

void AdNetworkAdapter::SetMute() {
    if (client_) client_->SetMuted(true);
}

void AdNetworkAdapter::ShowRectangle(int x, int y) {
    auto& ad = SlotOf(AdFormat::Rectangle).ad;
    if (!rectangleLoaded || !ad) return;
    ad->SetPosition(AdViewPosition::Custom, {float(x), float(y)});
    ad->Show();
}

void AdNetworkAdapter::HideRectangle() {
    if (auto& ad = SlotOf(AdFormat::Rectangle).ad) ad->Hide();
}
