#pragma once
// Start-up wiring of the service layer, its adapter factory and the quit and upgrade pop-ups.
//
//   AdLogicManager::networks = AdNetworks::Test;       // --ads test|none, before start-up
//   AdLogicManager::Instance()->Init(canvas);          // analytics, configuration, ads, notifications
//   AdLogicManager::Instance()->ShowUpgradeDialog(canvas);   // once the home screen is up
//
// Init returns at once; the ads start in a frame task and the notification scheduler a frame later.
#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "services/QZSdkSettings.h"
#include "services/ads/AdBase.h"
#include "shell/QZView.h"
#include "shell/Singleton.h"

class SelfAdCampaign;
class QZQuitWindow;

// Which ad network clients exist on this device: the test network, or none at all.
enum class AdNetworks { Test, None };

class AdLogicManager : public Singleton<AdLogicManager> {
public:
    // Set before start-up (the --ads option; none on the desktop profile, test on the phones).
    static AdNetworks networks;
    // The --config-url option; when set it wins over the settings asset's address.
    static std::string configUrlOverride;
    // The settings asset as read at start-up.
    static QZSdkSettings settings;
    // Opens the maker's promotion quit pop-up for a campaign (the self-promotion layer sets it);
    // none: the plain quit pop-up is used.
    static std::function<QZView*(std::shared_ptr<SelfAdCampaign>, engine::Node* canvas)> createSelfAdQuit;

    engine::Ref<engine::Node> canvasGo;
    bool inited = false;
    engine::Ref<QZView> uiQuitDialog;
    engine::Ref<QZQuitWindow> uiQuit;

    void Init(engine::Node* canvas);
    void ShowUpgradeDialog(engine::Node* canvas);
    void ShowUpgradeDialog() { ShowUpgradeDialog(canvasGo.get()); }

    // The adapter factory: a new adapter for a provider key, or none.
    static std::unique_ptr<AdBase> OnCreateAdItem(const std::string& providerKey);
    void OnShowQuitDialog(std::shared_ptr<SelfAdCampaign> campaign);
    bool IsQuitDialogActive() const;
    // Closes every open pop-up of the service layer under the canvas; true when there was one.
    bool CloseSelfAdDialog();

private:
    engine::Task StartAds();
    engine::Task UpgradeWhenReady();
    engine::TaskHandle upgradeTask_;
};
