/*
 * Adapts three ad services to the shared loading pattern of AdNetworkAdapter. Network events
 * arrive in each adapter's OnNetworkEvent, which updates the loaded and reward flags, starts the
 * next load where the platform calls for one and reports to the orchestrator through SafeCallback.
 * The kestrel adapter handles a few interstitial events itself and leaves the rest to the base,
 * while osprey leaves just the successful loads to it. The plover adapter asks its units whether
 * they are ready, ignores load events and turns the closing of an ad into a show result.
 */
#include "services/ads/AdAdapters.h"

#include "engine/Audio.h"
#include "engine/Platform.h"
#include "shell/QZPlayerPrefs.h"

namespace {
// After a failure or a shown ad, the networks load the next one in their own way per platform: the
// same object again on Android, a whole new request on iOS.
enum class NextLoad { SameObject, NewRequest, None };
NextLoad PlatformNextLoad() {
    if (engine::Platform::IsAndroid()) return NextLoad::SameObject;
    if (engine::Platform::IsIos()) return NextLoad::NewRequest;
    // Off the phones a shown ad is not replaced from here, and osprey schedules no retries.
    return NextLoad::None;
}
}  // namespace

// ---------------------------------------------------------------- first network

void AdKestrel::AddTestDevice(const std::string& deviceId) {
    testDeviceId = deviceId;
    AdNetworkAdapter::AddTestDevice(deviceId);
}

void AdKestrel::RequestRectangle() {
    DebugLog("RequestRectangle loadAd, send request.");
    AdNetworkAdapter::RequestRectangle();
    // Has to follow the base request, because it applies to the ad the slot holds by then; with an
    // empty slot there is nothing to place.
    if (auto& ad = SlotOf(AdFormat::Rectangle).ad) ad->SetPosition(AdViewPosition::Center);
}

// Opened and closed interstitials return early, so the base does not handle them a second time.
// Loads and failures are logged here and then fall through to the base.
void AdKestrel::OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) {
    using Kind = AdNetworkEvent::Kind;
    if (format == AdFormat::Interstitial) {
        if (e.kind == Kind::Loaded) DebugLog("interstitial OnAdLoaded");
        if (e.kind == Kind::FailedToLoad) DebugLog("interstitial OnAdFailedToLoad error: " + e.message);
        if (e.kind == Kind::Opened) {
            DebugLog("interstitial OnAdOpening");
            SafeCallback(AdEvent::interstitial_opened);
            return;
        }
        if (e.kind == Kind::Closed) {
            DebugLog("interstitial OnAdClosed");
            // Cleared before the next load starts, so the flag cannot wipe out what that load
            // reports.
            interstitialLoaded = false;
            switch (PlatformNextLoad()) {
                case NextLoad::SameObject: Reload(format); break;
                case NextLoad::NewRequest: Request(format); break;
                case NextLoad::None: break;
            }
            SafeCallback(AdEvent::interstitial_closed);
            return;
        }
    }
    if (format == AdFormat::RewardedVideo && e.kind == Kind::FailedToLoad)
        DebugLog("rewardvideo OnAdFailedToLoad error: " + e.message);
    if (format == AdFormat::Rectangle && e.kind == Kind::FailedToLoad)
        DebugLog("RequestRectangle OnAdFailedToLoad error: " + e.message);
    AdNetworkAdapter::OnNetworkEvent(format, e);
}

// ---------------------------------------------------------------- second network

void AdOsprey::HideBanner() {
    // A hidden banner of this network is always replaced by a freshly loaded one.
    if (!SlotOf(AdFormat::Banner).ad) return;
    bannerLoaded = false;
    SlotOf(AdFormat::Banner).ad.reset();
    Request(AdFormat::Banner);
}

void AdOsprey::ShowInterstitial() {
    auto& ad = SlotOf(AdFormat::Interstitial).ad;
    if (!interstitialLoaded || !ad) return;
    // The flag falls only when the show was accepted; after a refusal the ad still counts as
    // loaded and can be tried again.
    if (ad->Show()) interstitialLoaded = false;
}

void AdOsprey::OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) {
    using Kind = AdNetworkEvent::Kind;
    const NextLoad next = PlatformNextLoad();
    // Captures this, so a delayed call must first check that the adapter still exists, as the
    // retry below does.
    auto loadNext = [this, next, format] {
        if (next == NextLoad::SameObject) Reload(format);
        else if (next == NextLoad::NewRequest) Request(format);
    };
    switch (e.kind) {
        case Kind::Loaded:
            if (format == AdFormat::Banner) DebugLog("Banner Loaded.");
            AdNetworkAdapter::OnNetworkEvent(format, e);
            return;
        case Kind::FailedToLoad: {
            if (format == AdFormat::Banner) DebugLog("Banner Failed To Load With Error: " + e.message);
            if (format == AdFormat::RewardedVideo) DebugLog("RewardedVideo Failed. Error: " + e.message);
            SetLoaded(format, false);
            int& retry = RetryOf(format);
            // With the defaults of 5 retries and 10 s, the first five failures each schedule a
            // load 10 s later; a sixth finds retry at 5 and schedules none, unless the counter was
            // reset in between.
            if (retry < retryTimes && next != NextLoad::None) {
                ++retry;
                // The adapter can be gone when the delay ends, so the weak alive flag is tested
                // before loadNext touches this.
                DelayRetry(retryInterval, [this, format, loadNext, alive = Alive()] {
                    if (auto a = alive.lock(); a && *a) loadNext();
                });
            }
            // Indexed by the format's numeric value, so the order here must match the AdFormat
            // enum. The failure is reported even when a retry is already scheduled.
            static const AdEvent failed[] = {AdEvent::banner_failed, AdEvent::interstitial_failed,
                                             AdEvent::rewardvideo_failed, AdEvent::rectangle_failed};
            SafeCallback(failed[int(format)]);
            return;
        }
        case Kind::Clicked:
            DebugLog(format == AdFormat::Interstitial ? "Interstitial Clicked." : "RewardedVideo Clicked.");
            return;
        case Kind::Impression:
            if (format == AdFormat::RewardedVideo) DebugLog("RewardedVideo Logged Impression.");
            return;
        case Kind::Opened:
            return;  // this network reports no opening
        case Kind::Rewarded:
            // Completed: paid once the video has given the screen back, so the game does not go on
            // under it.
            if (format == AdFormat::RewardedVideo) {
                DebugLog("RewardedVideo Completed.");
                getReward = true;
            }
            return;
        case Kind::Closed:
            if (format == AdFormat::Interstitial) {
                DebugLog("Interstitial Close.");
                interstitialLoaded = false;
                loadNext();
                SafeCallback(AdEvent::interstitial_closed);
            } else if (format == AdFormat::RewardedVideo) {
                DebugLog("RewardedVideo Closed.");
                // Copied and cleared before the next load and the callback, so a video started
                // from either begins without an old reward. Rewarded then Closed reports
                // rewardvideo_finished; Closed alone reports nothing.
                const bool completed = getReward;
                getReward = false;
                SetLoaded(format, false);
                loadNext();
                if (completed) SafeCallback(AdEvent::rewardvideo_finished);
            }
            return;
    }
}

// ---------------------------------------------------------------- the platform's own ads

namespace {
// The service library's consent record (the game's consent store writes the same text).
struct ConsentRecord {
    bool firstShow = true;
    bool agree = true;
    static void DescribeRecord(RecordFields<ConsentRecord>& r) {
        r.Field("firstShow", &ConsentRecord::firstShow);
        r.Field("agree", &ConsentRecord::agree);
    }
};

// The consent category's entries: the player's answer once there is one. Before the player has
// answered nothing is claimed either way.
std::map<std::string, std::string> ConsentMetadata() {
    const auto record = QZPlayerPrefs::Load<ConsentRecord>("GDPRConfirm");
    // The firstShow test matters because agree defaults to true: without it, a player who has not
    // answered would be passed on as consenting.
    if (!record || record->firstShow) return {};
    return {{"consent", record->agree ? "true" : "false"}};
}
}  // namespace

void AdPlover::OnInit() {
    AdNetworkClient* client = Client();
    if (!client) {
        DebugLog("the platform has no ad service");
    } else if (client->IsInitialized()) {
        DebugLog("the ad service is already initialised");
    } else {
        // The consent category "gdpr", then the service with test mode off.
        client->SetMetadata("gdpr", ConsentMetadata());
        client->Initialize(appKey);
    }
    // The base step runs RequestAd, but this adapter's request overrides are empty, so it loads
    // nothing here. The loop below calls the base class's Request directly for the two formats
    // that have a unit id.
    AdBase::OnInit();
    // The service keeps its units loaded by itself.
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::RewardedVideo})
        if (!UnitIdOf(f).empty()) AdNetworkAdapter::Request(f);
}

bool AdPlover::IsInterstitialLoaded() {
    auto& ad = SlotOf(AdFormat::Interstitial).ad;
    // Asks the unit itself, since OnNetworkEvent here ignores load events and so keeps no loaded
    // flag.
    return ad && ad->IsLoaded();
}

bool AdPlover::IsVideoLoaded() {
    auto& ad = SlotOf(AdFormat::RewardedVideo).ad;
    return ad && ad->IsLoaded();
}

void AdPlover::ShowInterstitial() {
    if (!IsInterstitialLoaded()) return;
    // Must be set before the show: a show that fails at once reports through HandleShowResult,
    // which picks the video or interstitial event by this flag.
    isShowingRewardedVideo = false;
    ShowAdvertisement(AdFormat::Interstitial);
}

void AdPlover::ShowRewardedVideo() {
    if (!IsVideoLoaded()) return;
    isShowingRewardedVideo = true;
    ShowAdvertisement(AdFormat::RewardedVideo);
}

void AdPlover::ShowAdvertisement(AdFormat format) {
    auto& ad = SlotOf(format).ad;
    if (!ad) return;
    engine::Audio& audio = engine::Audio::Instance();
    // Saved even without mute, because the volume is written back after each show. With mute on, a
    // volume of 0.8 drops to 0 for the ad and returns to 0.8 on failure or closing.
    mVolumeBefore = audio.MasterVolume();
    if (mute) audio.SetMasterVolume(0);
    // A reward left from an earlier show would make a skipped video count as finished.
    getReward = false;
    mShowing = ad->Show();
    // A refused show brings no closing event that counts, so the volume and the result are settled
    // here at once.
    if (!mShowing) {
        audio.SetMasterVolume(mVolumeBefore);
        HandleShowResult(ShowResult::Failed);
    }
}

// A skipped video sends no event to the orchestrator, so the game gets neither a reward nor a
// failure. A finished interstitial is reported as closed.
void AdPlover::HandleShowResult(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            DebugLog("show result: failed");
            SafeCallback(isShowingRewardedVideo ? AdEvent::rewardvideo_failed : AdEvent::interstitial_failed);
            break;
        case ShowResult::Skipped:
            DebugLog("show result: skipped");
            break;
        case ShowResult::Finished:
            DebugLog("show result: finished");
            SafeCallback(isShowingRewardedVideo ? AdEvent::rewardvideo_finished : AdEvent::interstitial_closed);
            break;
    }
}

void AdPlover::OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) {
    using Kind = AdNetworkEvent::Kind;
    if (e.kind == Kind::Rewarded) getReward = true;
    // A Closed without a show in progress is dropped, so a repeated one cannot report a result
    // twice.
    if (e.kind != Kind::Closed || !mShowing) return;  // no load events from this service
    mShowing = false;
    // The result comes with the volume back as it was.
    engine::Audio::Instance().SetMasterVolume(mVolumeBefore);
    const bool video = format == AdFormat::RewardedVideo;
    // A video closed with no Rewarded event before it is Skipped, with one it is Finished; an
    // interstitial is Finished either way.
    HandleShowResult(video && !getReward ? ShowResult::Skipped : ShowResult::Finished);
    getReward = false;
    // The service loads the next one by itself.
    Reload(format);
}
