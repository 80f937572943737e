/*
 * Brings the services up in order and decides which pop-up answers a quit or upgrade request. Init
 * loads the settings and starts analytics and configuration, then hands over to the StartAds task,
 * which installs the ad hooks, waits a frame for notifications and waits for the configuration
 * before naming the analytics collector. The ad layer calls back into OnCreateAdItem for adapters
 * and OnShowQuitDialog for the quit request. The pop-ups and the notification toast share
 * canvasGo, which Init sets and ShowUpgradeDialog can replace.
 */
#include "services/AdLogicManager.h"

#include "services/QZCommonMsgDialog.h"
#include "services/QZLog.h"
#include "services/QZQuitWindow.h"
#include "services/Utils.h"
#include "services/ads/AdConfig.h"
#include "services/ads/AdAdapters.h"
#include "services/ads/AdNetworkAdapter.h"
#include "services/ads/AdSdk.h"
#include "services/ads/TestAdNetwork.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/TallyoAnalytics.h"
#include "services/notifications/NotificationManager.h"
#include "services/notifications/UINotificationToast.h"
#include "services/selfpromo/SelfAd.h"
#include "services/selfpromo/SelfAdInterstitial.h"
#include "services/selfpromo/SelfAdWrapper.h"
#include "engine/DataDir.h"
#include "engine/NotificationScheduler.h"
#include "engine/Platform.h"

AdNetworks AdLogicManager::networks = AdNetworks::Test;
std::string AdLogicManager::configUrlOverride;
QZSdkSettings AdLogicManager::settings;
std::function<QZView*(std::shared_ptr<SelfAdCampaign>, engine::Node*)> AdLogicManager::createSelfAdQuit;

// ---------------------------------------------------------------- start-up

void AdLogicManager::Init(engine::Node* canvas) {
    // A repeated call changes nothing, not even the canvas.
    if (inited) return;
    Utils::GetAllPackages();
    inited = true;
    canvasGo = canvas;

    // Load overwrites only the members it finds, so the static settings go back to their defaults
    // first.
    settings = QZSdkSettings{};
    if (settings.Load()) {
        QZLog::Debug(settings.LogInfo());
        AdSdk::FORCE_LOCALCONFIG = settings.isForceAdLocalConfig;
    }
    // When Load failed, the settings address is empty and only the override can supply one.
    AdConfig::remoteConfigUrl = !configUrlOverride.empty() ? configUrlOverride : settings.remoteConfigUrl;

    // Analytics first, so the configuration and the ads can report from their start.
    QZLog::Debug("Init AnalyticsManager");
    TallyoAnalytics::TALLYO_APPKEY = settings.tallyoAppKey;
    TallyoAnalytics::TALLYO_CHANNELID = settings.tallyoChannel;
    if (auto* analytics = AnalyticsManager::Instance()) {
        analytics->InitForGame();
        // The listener holds a Ref instead of the raw pointer, so a pause that arrives after the
        // component is gone is ignored.
        engine::Ref<AnalyticsManager> backEnds = analytics;
        engine::Platform::AddApplicationPauseListener([backEnds](bool paused) {
            if (backEnds) backEnds->OnApplicationPause(paused);
        });
    }

    QZLog::Debug("Init AdConfig");
    if (auto* config = AdConfig::Instance()) config->Init();

    StartTask(StartAds());
}

// Runs in three stages split by the two waits: ad hooks, then the notification scheduler a frame
// later, then the analytics collector once the configuration is ready. Each stage is skipped when
// its service has no instance, and the later ones still run.
engine::Task AdLogicManager::StartAds() {
    if (auto* sdk = AdSdk::Instance()) {
        sdk->Init(canvasGo.get(), &AdLogicManager::OnCreateAdItem);
        engine::Ref<AdLogicManager> self = this;
        sdk->SetShowQuitDialogCallBack([self](std::shared_ptr<SelfAdCampaign> campaign) {
            if (self) self->OnShowQuitDialog(std::move(campaign));
        });
        sdk->SetQuitDialogActiveCallBack([self] { return self && self->IsQuitDialogActive(); });
        // The campaign store answers the orchestrator's promotion look-ups.
        sdk->tryGetAdCampaign = [](const std::string& id, bool portrait) -> std::shared_ptr<SelfAdCampaign> {
            SelfAdCampaignPtr campaign;
            SelfAd* ad = SelfAd::Instance();
            // The look-up reports through its bool and fills campaign by reference; no store and
            // no match both come out as null.
            return ad && ad->TryGetAdCampaign(id, portrait, campaign) ? campaign : nullptr;
        };
        sdk->getInterstitialCampaign = [](bool portrait) -> std::shared_ptr<SelfAdCampaign> {
            SelfAd* ad = SelfAd::Instance();
            return ad ? ad->GetInterstitial(portrait) : nullptr;
        };
    }
    // A factory installed before this point is kept; this default only fills an empty slot.
    if (!createSelfAdQuit) {
        createSelfAdQuit = [](std::shared_ptr<SelfAdCampaign> campaign, engine::Node* canvas) -> QZView* {
            auto* dialog = QZFloatDialog::Create<SelfAdQuitDialog>(canvas, "QZAdQuit");
            if (!dialog) return nullptr;
            dialog->SetAd(std::move(campaign));
            dialog->ShowQuitDialog();
            return dialog;
        };
    }
    co_await engine::NextFrame();
    // The local-notification scheduler starts here, one frame after the ads.
    QZLog::Debug("Init NotificationManager");
    if (auto* notifications = NotificationManager::Instance()) {
        notifications->configReady = [] {
            auto* config = AdConfig::Instance();
            // A missing configuration counts as ready, as in the other waits here, since waiting
            // for it would never end.
            return !config || config->ready;
        };
        notifications->configEntry = [](const std::string& entry) {
            NotificationManager::UserData out;
            if (auto* config = AdConfig::Instance())
                for (const auto& [name, value] : config->GetOpts(entry)) out[name] = value;
            return out;
        };
        auto scheduler = std::make_unique<engine::DesktopNotificationScheduler>(engine::DataFile("notifications.json"));
        // The desktop has no notification centre: a notice that fell due while the game was closed
        // slides in when it starts again; a tap on it counts as opening it.
        engine::Ref<AdLogicManager> self = this;
        // The presenter can be called long after this task has moved on, so it checks both the
        // manager and the canvas before posting the toast.
        scheduler->SetPresenter([self](const engine::ScheduledNotification& n, std::function<void()> clicked) {
            if (self && self->canvasGo) UINotificationToast::Post(self->canvasGo.get(), n.title, n.text, std::move(clicked));
        });
        // Hooks and presenter are in place before Init, and the move leaves this task without a
        // scheduler to configure afterwards.
        notifications->Init(std::move(scheduler));
    }
    // The analytics collector is named by the configuration.
    co_await engine::WaitUntil([] {
        auto* config = AdConfig::Instance();
        return !config || config->ready;
    });
    if (auto* analytics = AnalyticsManager::Instance()) {
        OptionMap opts;
        if (auto* config = AdConfig::Instance()) opts = config->GetOpts("analytics_opts");
        const std::string collector = AdConfig::GetOptAsString(opts, "collector", "");
        analytics->SetCollectorUrl(collector);
        // Queueing follows the collector name: a missing "collector" option reads as empty and
        // turns it off.
        if (analytics->BatchSink()) analytics->BatchSink()->SetQueueing(!collector.empty());
    }
}

// Returns null for an unknown key. The caller owns the adapter it gets, and every call builds a
// new one.
std::unique_ptr<AdBase> AdLogicManager::OnCreateAdItem(const std::string& providerKey) {
    // This test precedes the key look-up, so None also refuses "own", although that key needs no
    // network client.
    if (networks == AdNetworks::None) return nullptr;
    // The network behind each provider key; the second instances share their network's client and
    // read their own unit ids; "own" is the campaign store.
    std::unique_ptr<AdNetworkAdapter> adapter;
    std::string network;
    // The assignment inside the argument does two jobs: it passes the name to Get and records it
    // for the test-device check below. For "kestrel2" it records "kestrel", so both instances pass
    // that check, while "osprey" does not.
    if (providerKey == "kestrel") adapter = std::make_unique<AdKestrel>(TestAdNetwork::Get(network = "kestrel"));
    else if (providerKey == "kestrel2") adapter = std::make_unique<AdKestrel2>(TestAdNetwork::Get(network = "kestrel"));
    else if (providerKey == "osprey") adapter = std::make_unique<AdOsprey>(TestAdNetwork::Get(network = "osprey"));
    else if (providerKey == "osprey2") adapter = std::make_unique<AdOsprey2>(TestAdNetwork::Get(network = "osprey"));
    else if (providerKey == "plover") adapter = std::make_unique<AdPlover>(TestAdNetwork::Get(network = "plover"));
    else if (providerKey == "own") return std::make_unique<SelfAdWrapper>();
    else return nullptr;
    if (network == "kestrel" && !settings.adTestDevice.empty()) {
        adapter->AddTestDevice(settings.adTestDevice);
        QZLog::Debug("AdLogicManager add test device: " + settings.adTestDevice);
    }
    return adapter;
}

// ---------------------------------------------------------------- quit pop-up

bool AdLogicManager::IsQuitDialogActive() const {
    return (uiQuitDialog && uiQuitDialog->IsShow()) || (uiQuit && uiQuit->IsShow());
}

// Works as a toggle: a request while either quit pop-up is showing closes it and opens nothing, so
// the same trigger can dismiss what it opened.
void AdLogicManager::OnShowQuitDialog(std::shared_ptr<SelfAdCampaign> campaign) {
    if (IsQuitDialogActive()) {
        if (uiQuitDialog) uiQuitDialog->Close(true);
        if (uiQuit) uiQuit->Close(true);
        return;
    }
    AdSdk* sdk = AdSdk::Instance();
    if (campaign && sdk && sdk->IsShowSelfAd() && createSelfAdQuit) {
        // A factory that returns null falls through to the plain window, so the request still gets
        // an answer.
        if (QZView* dialog = createSelfAdQuit(campaign, canvasGo.get())) {
            uiQuitDialog = dialog;
            return;
        }
    }
    // The plain window is created once and shown again on later requests, whereas each campaign
    // request builds a new dialog. The Ref reads null if the window was destroyed, and then a new
    // one is made.
    if (!uiQuit) uiQuit = QZFloatDialog::Create<QZQuitWindow>(canvasGo.get(), "QZQuitWindow");
    if (uiQuit) uiQuit->Show(true);
}

bool AdLogicManager::CloseSelfAdDialog() {
    if (!canvasGo) return false;
    bool any = false;
    for (QZFloatDialog* d : canvasGo->GetComponentsInChildren<QZFloatDialog>(false)) {
        // Hidden pop-ups are neither closed nor counted, so the result tells whether something was
        // really open.
        if (!d->IsShow()) continue;
        d->Close(true);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- upgrade pop-up

engine::Task AdLogicManager::UpgradeWhenReady() {
    co_await engine::WaitUntil([] {
        auto* config = AdConfig::Instance();
        return !config || config->ready;
    });
    // Goes through the full method again; with the configuration ready it passes the waiting
    // branch and reads the options.
    ShowUpgradeDialog(canvasGo.get());
}

void AdLogicManager::ShowUpgradeDialog(engine::Node* canvas) {
    // A null canvas keeps the stored one, which the later call from UpgradeWhenReady relies on.
    if (canvas) canvasGo = canvas;
    auto* config = AdConfig::Instance();
    if (!config) return;
    // A remote table may still be on its way when the home screen appears: ask once it is in.
    if (config->isInit && !config->ready) {
        // Drops the wait of an earlier call, so asking several times before the table arrives
        // still leads to one prompt.
        StopTask(upgradeTask_);
        upgradeTask_ = StartTask(UpgradeWhenReady());
        return;
    }
    const OptionMap app = config->GetOpts("app_opts");
    const int mode = AdConfig::GetOptAsInt(app, "force_redirect", 0);
    // Mode 2 offers "Cancel" and "Ok", mode 3 only "Ok"; any other value, including the default 0,
    // shows nothing.
    if (mode != 2 && mode != 3) return;
    const std::string url = Utils::UrlUnescape(AdConfig::GetOptAsString(app, "redirect_url", ""));
    // The address is captured by value because the tap comes after this method has returned. With
    // an empty address "Ok" merely closes the pop-up.
    Callback<> confirm = [url] {
        if (!url.empty()) engine::Platform::OpenURL(url);
    };
    const std::string title = "Upgrade";
    const std::string text = "There is a New Version Available. \n Get new Version now!";
    // The number of callbacks picks the overload: without a cancel callback the pop-up gets a
    // single button. The empty callback below exists to select the two-button form.
    if (mode == 3) QZCommonMsgDialog::Show(title, text, confirm, canvasGo.get());
    else QZCommonMsgDialog::Show(title, text, confirm, Callback<>([] {}), canvasGo.get());
}
