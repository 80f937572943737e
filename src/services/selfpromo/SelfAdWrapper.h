#pragma once
// The maker's own promotions as ad provider "own": interstitials from the campaign store, no banner.
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "services/ads/AdSelfBase.h"

class SelfAd;
class SelfAdInterstitial;

class SelfAdWrapper : public AdSelfBase {
public:
    // Height in canvas units kept free for a banner beside a promotion picture.
    static constexpr int BANNER_HEIGHT = 100;
    static constexpr const char* kInterstitialTemplate = "QZAdsWindow";

    SelfAd* selfAd = nullptr;
    engine::Ref<engine::Node> canvasGo;
    engine::Ref<SelfAdInterstitial> uiInterstitial;

    std::string ToString() const override { return "own"; }
    void Init(engine::Node* parent, Callback<AdBase*, AdEvent> callback) override;
    void ChangeParent(engine::Node* parent) override;
    void ShowBanner() override;
    void HideBanner() override;
    bool IsBannerLoaded() override { return false; }
    void ShowInterstitial() override;
    bool IsInterstitialLoaded() override;
    void ShowInterstitial(std::shared_ptr<SelfAdCampaign> campaign, const std::string& tracking) override;
    engine::Node* GetAdCanvasGameObject() const { return canvasGo.get(); }
    ~SelfAdWrapper() override { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
