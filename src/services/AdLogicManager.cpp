#include "services/AdLogicManager.h"

#include "services/QZCommonMsgDialog.h"
#include "services/QZLog.h"
#include "services/QZQuitWindow.h"
#include "services/Utils.h"
#include "services/ads/AdConfig.h"
#include "services/ads/AdNetworkAdapter.h"
#include "services/ads/AdSdk.h"
#include "services/ads/TestAdNetwork.h"
#include "services/analytics/AnalyticsManager.h"
#include "engine/Platform.h"

AdNetworks AdLogicManager::networks = AdNetworks::Test;
std::string AdLogicManager::configUrlOverride;
QZSdkSettings AdLogicManager::settings;
std::function<QZView*(std::shared_ptr<SelfAdCampaign>, engine::Node*)> AdLogicManager::createSelfAdQuit;

// ---------------------------------------------------------------- start-up

void AdLogicManager::Init(engine::Node* canvas) {
    if (inited) return;
    Utils::GetAllPackages();
    inited = true;
    canvasGo = canvas;

    settings = QZSdkSettings{};
    if (settings.Load()) {
        QZLog::Debug(settings.LogInfo());
        AdSdk::FORCE_LOCALCONFIG = settings.isForceAdLocalConfig;
    }
    AdConfig::remoteConfigUrl = !configUrlOverride.empty() ? configUrlOverride : settings.remoteConfigUrl;

    // Analytics first, so the configuration and the ads can report from their start.
    QZLog::Debug("Init AnalyticsManager");
    if (auto* analytics = AnalyticsManager::Instance()) analytics->InitForGame();

    QZLog::Debug("Init AdConfig");
    if (auto* config = AdConfig::Instance()) config->Init();

    StartTask(StartAds());
}

engine::Task AdLogicManager::StartAds() {
    if (auto* sdk = AdSdk::Instance()) {
        sdk->Init(canvasGo.get(), &AdLogicManager::OnCreateAdItem);
        engine::Ref<AdLogicManager> self = this;
        sdk->SetShowQuitDialogCallBack([self](std::shared_ptr<SelfAdCampaign> campaign) {
            if (self) self->OnShowQuitDialog(std::move(campaign));
        });
        sdk->SetQuitDialogActiveCallBack([self] { return self && self->IsQuitDialogActive(); });
    }
    co_await engine::NextFrame();
    // The local-notification scheduler starts here, one frame after the ads.
    QZLog::Debug("Init NotificationManager");
}

std::unique_ptr<AdBase> AdLogicManager::OnCreateAdItem(const std::string& providerKey) {
    if (networks == AdNetworks::None) return nullptr;
    // The network behind each provider key; the second instances share their network's client and
    // read their own unit ids. The promotions ("own") come with the campaign store.
    std::string name, network;
    if (providerKey == "kestrel" || providerKey == "kestrel2") network = "kestrel";
    else if (providerKey == "osprey" || providerKey == "osprey2") network = "osprey";
    else if (providerKey == "plover") network = "plover";
    else return nullptr;
    name = providerKey == "plover" ? "plover2" : providerKey;
    auto adapter = std::make_unique<AdNetworkAdapter>(name, TestAdNetwork::Get(network));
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

void AdLogicManager::OnShowQuitDialog(std::shared_ptr<SelfAdCampaign> campaign) {
    if (IsQuitDialogActive()) {
        if (uiQuitDialog) uiQuitDialog->Close(true);
        if (uiQuit) uiQuit->Close(true);
        return;
    }
    AdSdk* sdk = AdSdk::Instance();
    if (campaign && sdk && sdk->IsShowSelfAd() && createSelfAdQuit) {
        if (QZView* dialog = createSelfAdQuit(campaign, canvasGo.get())) {
            uiQuitDialog = dialog;
            return;
        }
    }
    if (!uiQuit) uiQuit = QZFloatDialog::Create<QZQuitWindow>(canvasGo.get(), "QZQuitWindow");
    if (uiQuit) uiQuit->Show(true);
}

bool AdLogicManager::CloseSelfAdDialog() {
    if (!canvasGo) return false;
    bool any = false;
    for (QZFloatDialog* d : canvasGo->GetComponentsInChildren<QZFloatDialog>(false)) {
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
    ShowUpgradeDialog(canvasGo.get());
}

void AdLogicManager::ShowUpgradeDialog(engine::Node* canvas) {
    if (canvas) canvasGo = canvas;
    auto* config = AdConfig::Instance();
    if (!config) return;
    // A remote table may still be on its way when the home screen appears: ask once it is in.
    if (config->isInit && !config->ready) {
        StopTask(upgradeTask_);
        upgradeTask_ = StartTask(UpgradeWhenReady());
        return;
    }
    const OptionMap app = config->GetOpts("app_opts");
    const int mode = AdConfig::GetOptAsInt(app, "force_redirect", 0);
    if (mode != 2 && mode != 3) return;
    const std::string url = Utils::UrlUnescape(AdConfig::GetOptAsString(app, "redirect_url", ""));
    Callback<> confirm = [url] {
        if (!url.empty()) engine::Platform::OpenURL(url);
    };
    const std::string title = "Upgrade";
    const std::string text = "There is a New Version Available. \n Get new Version now!";
    if (mode == 3) QZCommonMsgDialog::Show(title, text, confirm, canvasGo.get());
    else QZCommonMsgDialog::Show(title, text, confirm, Callback<>([] {}), canvasGo.get());
}
