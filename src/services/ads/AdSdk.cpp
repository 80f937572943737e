/*
 * Chooses which network adapter shows the next ad and decides whether one may show at all. Init
 * starts a task that waits for AdConfig, then builds one adapter per provider key and keeps them
 * in `adList`, in creation order. Show requests first pass the config switches and the rating
 * condition; interstitials, videos and rectangles are then drawn by weight, while banners go to
 * the highest priority. Adapter events return through OnAdEvent one frame later, where they are
 * broadcast, settle the reward callback and refresh the banner. Adapters can be replaced while
 * tasks wait, so a task looks its pointer up in `adList` again before using it.
 */
#include "services/ads/AdSdk.h"

#include <algorithm>

#include "engine/Platform.h"
#include "engine/Random.h"
#include "services/QZLog.h"
#include "services/Utils.h"
#include "services/ads/AdConfig.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/Messenger.h"

AdBannerPosition AdSdk::BANNER_POSITION = AdBannerPosition::Bottom;
bool AdSdk::FORCE_LOCALCONFIG = false;

namespace {
// Looked up anew on each use and possibly null, so callers test the result.
AdConfig* Config() { return AdConfig::Instance(); }
void SendEvent(const std::string& name, const std::string& value) {
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent(name, value);
}
}  // namespace

void AdSdk::DebugLog(const std::string& text) { QZLog::Debug("[AdSdk][201] " + text); }

// Returns null for an unknown key. The adapter stays owned by `adList`, so the pointer is good
// only until that key's adapter is replaced.
AdBase* AdSdk::Adapter(const std::string& providerKey) const {
    for (auto& [key, ad] : adList)
        if (key == providerKey) return ad.get();
    return nullptr;
}

// ---------------------------------------------------------------- start-up

void AdSdk::Init(engine::Node* parent, Factory factory) {
    // Factory and parent are taken over even on a repeated call, which then only moves the
    // existing adapters to the new parent and starts no second task or pause listener.
    createAdItem = std::move(factory);
    canvasGo = parent;
    if (isInited) {
        DebugLog("AdSdk Already init ads!");
        for (auto& [key, ad] : adList) ad->ChangeParent(parent);
        return;
    }
    isInited = true;
    // Gives the resume check a starting point even if a resume arrives before the first pause.
    pauseDT = clock();
    engine::Ref<AdSdk> self = this;
    engine::Platform::AddApplicationPauseListener([self](bool paused) {
        if (self) self->OnApplicationPause(paused);
    });
    StartTask(WaitForConfig());
}

// Polls until the settings are ready, handles the forced redirect, and then either stops for a
// skipped version or goes on to build the adapters.
engine::Task AdSdk::WaitForConfig() {
    while (!Config() || !Config()->ready) co_await engine::WaitSeconds(0.2);
    AdConfig* config = Config();
    // The address is opened only when the package named by its "id" parameter is not installed.
    // Adapter creation goes on either way.
    if (config->force_redirect == 1 && !config->redirect_url.empty()) {
        const std::string id = Utils::GetUrlParameter(config->redirect_url, "id");
        // An address the opener refuses (not absolute, not http/https/market) is skipped with its log line.
        if (!Utils::IsPackageInstalled(id)) engine::Platform::OpenURL(Utils::UrlUnescape(config->redirect_url));
    }
    const std::string version = engine::Platform::AppVersion();
    // For this app version no adapter is created and `isAdInited` stays false, so the show methods
    // find an empty list.
    if (config->skip_version == version) {
        DebugLog("Application.version: " + version + ", con version: " + config->skip_version);
        co_return;
    }
    co_await CreateAdapters();
}

engine::Task AdSdk::CreateAdapters() {
    if (!createAdItem) {
        QZLog::Error("createAdItem is null, init ads error!");
        co_return;
    }
    // A copy, because the loop below suspends after each key and must not depend on the config's
    // list staying unchanged meanwhile.
    const std::vector<std::string> keys = Config() ? Config()->providers : std::vector<std::string>{};
    for (const std::string& key : keys) {
        std::unique_ptr<AdBase> ad = createAdItem(key);
        if (key == "own") {
            ParseRecommendOpt();
            // Taken before `ad` is moved into the list; the move transfers ownership but not the
            // object, so the pointer stays valid. It is null when the factory gave nothing or
            // another type.
            selfAdWrapper = dynamic_cast<AdSelfBase*>(ad.get());
            showSelfAd = true;
        }
        if (ad) {
            ad->SetBannerPosition(BANNER_POSITION);
            engine::Ref<AdSdk> self = this;
            AdBase* raw = ad.get();
            auto it = std::find_if(adList.begin(), adList.end(), [&](auto& e) { return e.first == key; });
            if (it != adList.end()) {
                // The assignment below destroys the old adapter, so a banner pointer to it has to
                // be dropped first.
                if (currentBanner == it->second.get()) currentBanner = nullptr;
                it->second = std::move(ad);
            } else {
                adList.emplace_back(key, std::move(ad));
            }
            // Runs after the adapter is in `adList`, because ForwardEvent discards events from
            // adapters it cannot find there.
            raw->Init(canvasGo.get(), Callback<AdBase*, AdBase::AdEvent>([self](AdBase* a, AdBase::AdEvent e) {
                          if (self) self->OnAdEvent(a, e);
                      }));
        }
        // Spreads the creation over frames, one provider key per frame.
        co_await engine::NextFrame();
    }
    isAdInited = true;
}

// ---------------------------------------------------------------- events

void AdSdk::OnAdEvent(AdBase* adapter, AdBase::AdEvent event) { StartTask(ForwardEvent(adapter, event)); }

engine::Task AdSdk::ForwardEvent(AdBase* adapter, AdBase::AdEvent event) {
    co_await engine::NextFrame();
    bool live = false;
    // Compares addresses only: the adapter may have been destroyed during the wait, so it must not
    // be dereferenced before this check.
    for (auto& [key, ad] : adList) live = live || ad.get() == adapter;
    if (!live) co_return;  // an adapter replaced meanwhile
    DebugLog(std::string("OnAdEvent ") + adapter->ToString() + " " + AdBase::EventName(event));
    Messenger::Broadcast<AdBase*, AdBase::AdEvent>(MESSAGE_ADSDK_EVENT, adapter, event);
    switch (event) {
        case AdBase::AdEvent::rewardvideo_finished: {
            if (rewardedVideoFinishCallback) {
                // The member is emptied before the call, so the callback runs once and may itself
                // start another video and store a new callback. The broadcast goes out only when
                // no callback was waiting.
                Callback<> once = std::move(rewardedVideoFinishCallback);
                rewardedVideoFinishCallback = {};
                once();
            } else {
                Messenger::Broadcast(MESSAGE_REWARDED_VIDEO_COMPLETE);
            }
            DoShowBanner();
            break;
        }
        case AdBase::AdEvent::interstitial_closed:
        case AdBase::AdEvent::banner_loaded: DoShowBanner(); break;
        default: break;
    }
}

// ---------------------------------------------------------------- weighted choice

int AdSdk::TotalWeight(const std::vector<std::pair<int, AdBase*>>& weighted) {
    int total = 0;
    for (auto& [w, ad] : weighted) total += w;
    return total;
}

// Weights 3, 1, 2 give running totals 3, 4, 6. With a draw of 3, strict mode passes 6 and 4 but
// not 3 and returns the second adapter; non-strict mode also passes 3 and returns the first.
// Stopping at the first total that fails relies on totals that never fall, so weights must not be
// negative. Returns null when the list is empty or even the last total fails.
AdBase* AdSdk::ChooseWeighted(const std::vector<std::pair<int, AdBase*>>& weighted, int draw, bool strict) {
    // Running totals in creation order, walked from the last: the kept adapter is the last one that
    // still passes, i.e. the first in creation order whose running total passes the draw.
    std::vector<std::pair<int, AdBase*>> totals;
    int running = 0;
    for (auto& [w, ad] : weighted) {
        running += w;
        totals.emplace_back(running, ad);
    }
    std::reverse(totals.begin(), totals.end());
    AdBase* chosen = nullptr;
    for (auto& [total, ad] : totals) {
        const bool passes = strict ? total > draw : total >= draw;
        if (!passes) break;
        chosen = ad;
    }
    return chosen;
}

namespace {
// Avoids asking for a random number from an empty range when there is no weight to share out.
int Draw(int total) { return total > 0 ? engine::Random::Range(0, total) : 0; }
}  // namespace

bool AdSdk::HeldBackForRating() const {
    AdConfig* config = Config();
    return config && config->adAfterRate && !PlayerHasRated();
}

// ---------------------------------------------------------------- interstitials

void AdSdk::ShowInterstitial(const std::vector<std::string>& exclude) {
    // A missing config counts as switched off, and the request ends without telling the caller.
    AdConfig* config = Config();
    if (!config || !config->showInterstitial || HeldBackForRating()) return;
    std::vector<std::pair<int, AdBase*>> eligible;
    int total = 0;
    for (auto& [key, ad] : adList) {
        const bool loaded = ad->IsInterstitialLoaded();
        const std::string name = ad->ToString();
        const bool excluded = std::find(exclude.begin(), exclude.end(), name) != exclude.end();
        // `exclude` is matched against the adapter's ToString name, not against its provider key.
        if (loaded && ad->priorityInterstitial > 0 && !excluded) {
            total += ad->priorityInterstitial;
            eligible.emplace_back(ad->priorityInterstitial, ad.get());
        }
        // The running `total` serves this log line only; the draw below adds the weights up again
        // from `eligible`.
        DebugLog("AdSdk ad = " + name + ", IsInterstitalLoaded = " + (loaded ? "True" : "False") +
                 ", InterstitalPriority = " + std::to_string(ad->priorityInterstitial) +
                 ", total = " + std::to_string(total));
    }
    if (eligible.empty()) return;
    AdBase* chosen = ChooseWeighted(eligible, Draw(TotalWeight(eligible)), false);
    if (!chosen) return;
    SendEvent("ShowInterstitial", chosen->ToString());
    // The analytics event above marks the choice; the ad itself follows after the configured
    // delay.
    StartTask(DelayedInterstitial(chosen));
}

engine::Task AdSdk::DelayedInterstitial(AdBase* adapter) {
    const int delay = Config() ? Config()->show_delay : 0;
    // A `show_delay` of 0 or less waits one frame; a larger one sets the upper bound of a random
    // wait in whole seconds.
    if (delay <= 0) co_await engine::NextFrame();
    else co_await engine::WaitRealSeconds(double(engine::Random::Range(0, delay)));
    bool live = false;
    for (auto& [key, ad] : adList) live = live || ad.get() == adapter;
    if (!live) co_return;
    if (mute) adapter->SetMute();
    // AdNetworkAdapter passes on Opened only for rewarded videos, so listeners learn of an
    // interstitial here, just before it is asked to show.
    Messenger::Broadcast<AdBase*, AdBase::AdEvent>(MESSAGE_ADSDK_EVENT, adapter, AdBase::AdEvent::interstitial_opened);
    adapter->ShowInterstitial();
}

void AdSdk::ShowSmartInterstitial(int times, const std::vector<std::string>& exclude) {
    ++smartInterstitialRequests;
    AdConfig* config = Config();
    // The interval must be positive because it is the divisor below. Requests refused here have
    // still been counted above.
    if (!config || !config->showInterstitial || config->show_interval <= 0) return;
    // `times` is the caller's own count. With an interval of 3, calls with 3 and 6 go on and 4 and
    // 5 stop; 0 goes on too.
    if (times % config->show_interval != 0) return;
    if (HeldBackForRating()) return;
    ShowInterstitial(exclude);
}

// Bypasses the config switches, the rating condition and the weighted draw; without an "own"
// adapter it does nothing.
void AdSdk::ShowInterstitial(std::shared_ptr<SelfAdCampaign> campaign, const std::string& tracking) {
    if (selfAdWrapper) selfAdWrapper->ShowInterstitial(std::move(campaign), tracking);
}

// ---------------------------------------------------------------- rewarded videos

bool AdSdk::IsVideoReady() {
    AdConfig* config = Config();
    if (!config || !config->showRewardedVideo) return false;
    for (auto& [key, ad] : adList)
        if (ad->IsVideoLoaded()) return true;
    return false;
}

void AdSdk::ShowRewardedVideo(Callback<> callback) {
    AdConfig* config = Config();
    if (!config || !config->showRewardedVideo) return;
    std::vector<std::pair<int, AdBase*>> eligible;
    int total = 0;
    for (auto& [key, ad] : adList) {
        const bool loaded = ad->IsVideoLoaded();
        if (loaded) {
            total += ad->priorityVideo;
            eligible.emplace_back(ad->priorityVideo, ad.get());
        }
        DebugLog("AdSdk ad = " + ad->ToString() + ", IsVideoLoaded = " + (loaded ? "True" : "False") +
                 ", priority = " + std::to_string(ad->priorityVideo) + ", total = " + std::to_string(total));
    }
    // The strict draw never picks an adapter of priority 0: its running total equals the one
    // before it, or is 0 and fails. If all priorities are 0, nothing is shown.
    AdBase* chosen = ChooseWeighted(eligible, Draw(TotalWeight(eligible)), true);
    if (!chosen) return;
    SendEvent("ShowRewardedVideo", chosen->ToString());
    if (mute) chosen->SetMute();
    // Stored before the show and in place of one still waiting. On the earlier returns the
    // callback is neither kept nor called.
    rewardedVideoFinishCallback = std::move(callback);
    chosen->ShowRewardedVideo();
}

// ---------------------------------------------------------------- rectangles

bool AdSdk::IsRectangleReady() {
    AdConfig* config = Config();
    if (!config || !config->showRectangle) {
        DebugLog("IsRectangleReady is showRectangle: false");
        return false;
    }
    if (HeldBackForRating()) {
        DebugLog("IsRectangleReady user not rated.");
        return false;
    }
    for (auto& [key, ad] : adList)
        if (ad->IsRectangleLoaded()) return true;
    return false;
}

void AdSdk::ShowRectangle(int x, int y) {
    if (!IsRectangleReady()) return;
    std::vector<std::pair<int, AdBase*>> eligible;
    int total = 0;
    for (auto& [key, ad] : adList) {
        const bool loaded = ad->IsRectangleLoaded();
        // An adapter with priority 0 or less is never drawn, even if its loaded rectangle is what
        // made IsRectangleReady true.
        if (loaded && ad->priorityRectangle > 0) {
            total += ad->priorityRectangle;
            eligible.emplace_back(ad->priorityRectangle, ad.get());
        }
        DebugLog("ad = " + ad->ToString() + ", IsRectangleLoaded = " + (loaded ? "True" : "False") +
                 ", priorityRectangle = " + std::to_string(ad->priorityRectangle) + ", total = " + std::to_string(total));
    }
    AdBase* chosen = ChooseWeighted(eligible, Draw(TotalWeight(eligible)), false);
    if (!chosen) return;
    SendEvent("ShowRectangle", chosen->ToString());
    chosen->ShowRectangle(x, y);
}

// ---------------------------------------------------------------- banners

void AdSdk::ShowBanner() {
    // Remembers the wish: if no banner is loaded yet, the next banner_loaded event runs
    // DoShowBanner again and finds it set.
    showBanner = true;
    DoShowBanner();
}

void AdSdk::HideBanner() {
    showBanner = false;
    DoHideBanner();
}

// Leaves `showBanner` alone, so callers that want the banner to stay away clear it first;
// otherwise the next refresh brings it back.
void AdSdk::DoHideBanner() {
    if (currentBanner) currentBanner->HideBanner();
    currentBanner = nullptr;
}

bool AdSdk::CanShowBanner() {
    AdConfig* config = Config();
    if (!config || !config->showBanner || HeldBackForRating()) return false;
    // An optional veto by the game; without a hook, the wish in `showBanner` decides.
    if (checkShowBanner && !checkShowBanner()) return false;
    return showBanner;
}

void AdSdk::DoShowBanner() {
    if (!CanShowBanner()) return;
    AdBase* best = nullptr;
    for (auto& [key, ad] : adList) {
        if (!ad->IsBannerLoaded()) continue;
        DebugLog("AdSdk ad = " + ad->ToString() + ", IsBannerLoaded = True, priority = " +
                 std::to_string(ad->priorityBanner));
        // The comparison is strict, so on a tie the adapter created first wins: priorities 2, 5, 5
        // select the second.
        if (!best || ad->priorityBanner > best->priorityBanner) best = ad.get();
    }
    if (!best) return;
    DebugLog("AdSdk Refresh banner!");
    if (currentBanner && currentBanner->ToString() != best->ToString()) {
        DebugLog("AdSdk Hide Current banner!");
        currentBanner->HideBanner();
    }
    currentBanner = best;
    // Called even when the best adapter is already current, because AdNetworkAdapter hides a
    // banner whenever it loads and a refreshed one has to be shown again.
    best->ShowBanner();
}

// ---------------------------------------------------------------- quit pop-up, promotions

void AdSdk::ShowQuit() {
    ++quitRequests;
    std::shared_ptr<SelfAdCampaign> campaign;
    if (getInterstitialCampaign) campaign = getInterstitialCampaign(IsPortrait());
    // The dialog hook is called even without a campaign; it then receives a null pointer.
    if (onShowQuitDialog) onShowQuitDialog(std::move(campaign));
}

bool AdSdk::IsShowSelfAd() {
    // The hook's answer overwrites the stored value; without a hook, the value set when the "own"
    // provider was created stands.
    if (checkShowSelfAd) showSelfAd = checkShowSelfAd();
    return showSelfAd;
}

bool AdSdk::IsShowingQuitDialog() { return isQuitDialogActive ? isQuitDialogActive() : false; }

void AdSdk::ParseRecommendOpt() {
    AdConfig* config = Config();
    if (!config) return;
    const OptionMap opts = config->GetOpts("recommend_ads");
    const int exe = AdConfig::GetOptAsInt(opts, "exe", 0);
    const std::string ids = AdConfig::GetOptAsString(opts, "ids", "");
    std::string pieces;
    // The ids are read only when "exe" is positive. "12/7/30" appends 12, 7 and 30 to the list;
    // the last piece has no slash after it and ends the loop. Empty pieces are kept, so "12/"
    // appends 12 and an empty id.
    if (exe > 0 && !ids.empty()) {
        size_t start = 0;
        while (true) {
            size_t at = ids.find('/', start);
            std::string id = ids.substr(start, at == std::string::npos ? std::string::npos : at - start);
            recommendAds.push_back(id);
            pieces += (pieces.empty() ? "" : ",") + id;
            if (at == std::string::npos) break;
            start = at + 1;
        }
    }
    std::string list;
    for (auto& id : recommendAds) list += (list.empty() ? "" : ",") + id;
    DebugLog("ParseRecommendOpt recommendAds: " + list + ", ids_str: " + ids + ", ids: " + pieces);
}

// Takes the first id that has a campaign and moves it to the end, so that the others get their
// turn. From a, b, c, where only b has one, the order becomes a, c, b. Ids without a campaign keep
// their places.
std::shared_ptr<SelfAdCampaign> AdSdk::GetRecommendCampaign() {
    if (!tryGetAdCampaign) return nullptr;
    for (size_t i = 0; i < recommendAds.size(); ++i) {
        auto campaign = tryGetAdCampaign(recommendAds[i], IsPortrait());
        if (!campaign) continue;
        // Copied because the erase destroys the element; returning right afterwards keeps the loop
        // from going on over the changed list.
        std::string id = recommendAds[i];
        recommendAds.erase(recommendAds.begin() + long(i));
        recommendAds.push_back(id);
        return campaign;
    }
    return nullptr;
}

// ---------------------------------------------------------------- the app

void AdSdk::OnApplicationPause(bool paused) {
    if (paused) {
        pauseDT = clock();
        return;
    }
    AdConfig* config = Config();
    if (!config) return;
    // Fractional minutes: with `video_menu` at 10, a pause of 9.5 minutes shows nothing and one of
    // 10 goes on. Mode 1 then asks for an interstitial, mode 2 prefers a video, and higher modes
    // only write the log line.
    const double minutes = std::chrono::duration<double, std::ratio<60>>(clock() - pauseDT).count();
    if (minutes < double(config->video_menu) || config->adResume <= 0) return;
    DebugLog("AdSdk OnResume ts.TotalMinutes: " + std::to_string(minutes) + ", ready to play video!");
    if (config->adResume == 1) {
        ShowInterstitial();
    } else if (config->adResume == 2) {
        if (IsVideoReady()) ShowRewardedVideo();
        else ShowInterstitial();
    }
}

void AdSdk::SetOrientation(bool landscape, bool reqAd) {
    isLandscape = landscape;
    if (!reqAd) return;
    // Clearing the wish keeps newly loaded banners from appearing by themselves; ShowBanner has to
    // be called again after the change.
    showBanner = false;
    DoHideBanner();
    DelayCallback(2.0, [] {
        // The instance is looked up when the delay ends instead of being captured. Until all
        // adapters have been created, no new ads are requested here.
        AdSdk* self = AdSdk::Instance();
        if (!self || !self->isAdInited) return;
        for (auto& [key, ad] : self->adList) ad->RequestAd();
    });
}

void AdSdk::SentToBack() { Utils::SentToBack(); }

void AdSdk::DelayCallback(double seconds, std::function<void()> callback) {
    StartTask(Delay(seconds, std::move(callback)));
}

// The callback is taken by value, so the task's own copy survives the wait after the caller has
// returned.
engine::Task AdSdk::Delay(double seconds, std::function<void()> callback) {
    co_await engine::WaitRealSeconds(seconds);
    if (callback) callback();
}

// Logs the adapters' raw answers, without applying config switches or priorities.
void AdSdk::DebugFunction() {
    for (auto& [key, ad] : adList)
        DebugLog("ad = " + ad->ToString() + ", IsInterstitalLoaded = " + (ad->IsInterstitialLoaded() ? "True" : "False") +
                 ", IsVideoLoaded = " + (ad->IsVideoLoaded() ? "True" : "False") +
                 ", IsBannerLoaded = " + (ad->IsBannerLoaded() ? "True" : "False"));
}
