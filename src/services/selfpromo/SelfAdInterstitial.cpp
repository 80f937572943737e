/*
 * Drives three pieces of promotion UI: a full-screen picture, a quit pop-up with a picture, and a
 * small icon that leads to an interstitial. A pop-up needs its campaign and orientation set before
 * its show method runs, because the picture is chosen there; SetTexture then loads it over later
 * frames and its callback reveals it. Picture taps go through OpenStore, which reports the
 * campaign id with the placement and then opens the address. The icon opens no address itself: it
 * hands its campaign to AdSdk to show.
 */
#include "services/selfpromo/SelfAdInterstitial.h"

#include "engine/Platform.h"
#include "services/QZLog.h"
#include "services/Utils.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/selfpromo/SelfAd.h"
#include "services/selfpromo/SelfAdWrapper.h"
#include "services/selfpromo/UIUtils.h"

PELLORIA_COMPONENT(SelfAdInterstitial);
PELLORIA_COMPONENT(SelfAdQuitDialog);
PELLORIA_COMPONENT(UIGiftIcon);

namespace {
void SetShown(const engine::Ref<engine::Node>& n, bool on) {
    if (n) n->SetActive(on);
}
void OpenStore(const SelfAdCampaign& c, const std::string& placement) {
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent("InterstitialAd", c.id, placement);
    // Only through the platform's opener, which refuses anything but web and store addresses.
    engine::Platform::OpenURL(c.url);
}
}  // namespace

// The anchors stretch the box over its parent, so the size delta is added to the parent's height
// and the position shifts the result. With a strip of 100 in a parent 1000 high, the box becomes
// 900 high; moving it by half the strip, 50, puts the whole gap on the banner's side. A custom
// banner position reserves nothing.
void FitPromotionBox(engine::Node* box) {
    if (!box) return;
    const float strip = float(SelfAdWrapper::BANNER_HEIGHT);
    box->SetAnchors({0, 0}, {1, 1});
    switch (AdSdk::BANNER_POSITION) {
        case AdBannerPosition::Top:
            box->SetSizeDelta({0, -strip});
            box->SetAnchoredPosition({0, -strip / 2});
            break;
        case AdBannerPosition::Bottom:
            box->SetSizeDelta({0, -strip});
            box->SetAnchoredPosition({0, strip / 2});
            break;
        case AdBannerPosition::Custom:
            box->SetSizeDelta({0, 0});
            box->SetAnchoredPosition({0, 0});
            break;
    }
}

// ---- the interstitial

void SelfAdInterstitial::Awake() {
    engine::Ref<SelfAdInterstitial> self = this;
    SetBtnOnClick(uiCloseBtn.get(), [self] {
        if (self) self->Close(true);
    });
    SetBtnOnClick(uiAdImageBtn.get(), [self] {
        if (self) self->OnAdClick();
    });
}

void SelfAdInterstitial::SetAd(std::shared_ptr<SelfAdCampaign> campaign, const std::string& trackingText) {
    adUnit = std::move(campaign);
    tracking = trackingText;
}

void SelfAdInterstitial::ShowAdInterstitial(Callback<> callback) {
    afterCloseCallback = std::move(callback);
    // Hidden before the pop-up opens, so a picture left from an earlier campaign does not appear
    // while the new one loads; PictureShown reads this same flag.
    if (uiAdImage) uiAdImage->node()->SetActive(false);
    Show(true);
    // Without a campaign the pop-up still opens and keeps its close callback, but no picture is
    // loaded.
    if (!adUnit) return;
    const std::string picture = adUnit->GetInterstitial(isPortrait);
    engine::Ref<SelfAdInterstitial> self = this;
    StartTask(UIUtils::SetTexture(uiAdImage, picture, [self] {
        if (self && self->uiAdImage) self->uiAdImage->node()->SetActive(true);
    }));
}

void SelfAdInterstitial::OnAdClick() {
    if (adUnit) OpenStore(*adUnit, tracking);
}

// ---- the quit pop-up

void SelfAdQuitDialog::Awake() {
    engine::Ref<SelfAdQuitDialog> self = this;
    SetBtnOnClick(uiCloseBtn.get(), [self] {
        if (self) self->OnCancelBtn();
    });
    SetBtnOnClick(uiExitBtn.get(), [self] {
        if (self) self->OnExitBtn();
    });
    SetBtnOnClick(uiAdImg.get(), [self] {
        if (self) self->OnAdClick();
    });
    SetBtnOnClick(uiMoreBtn.get(), [self] {
        if (self) self->OnAdClick();
    });
}

void SelfAdQuitDialog::ShowQuitDialog() {
    // The content stays hidden until SetTexture has finished, so the pop-up does not show a
    // half-filled promotion.
    SetShown(uiChild, false);
    Show(true);
    if (!adUnit) return;
    const std::string picture = adUnit->GetInterstitial(isPortrait);
    engine::Ref<SelfAdQuitDialog> self = this;
    StartTask(UIUtils::SetTexture(uiAdImage, picture, [self] {
        if (self) SetShown(self->uiChild, true);
    }));
}

void SelfAdQuitDialog::OnExitBtn() {
    Close(true);
    Utils::SentToBack();
}

void SelfAdQuitDialog::OnCancelBtn() { Close(true); }

void SelfAdQuitDialog::OnAdClick() {
    if (adUnit) OpenStore(*adUnit, "Quit");
}

// ---- the icon

void UIGiftIcon::Awake() {
    SetShown(uiGiftGo, false);
    engine::Ref<UIGiftIcon> self = this;
    if (uiGiftBtn)
        uiGiftBtn->onClick.AddListener([self] {
            if (self) self->OnAdIconClick();
        });
}

void UIGiftIcon::HideIcon() { SetShown(uiGiftGo, false); }

void UIGiftIcon::ShowAdIcon() {
    // Hiding first means both early returns below leave no icon on screen.
    HideIcon();
    AdSdk* sdk = AdSdk::Instance();
    if (!sdk || !sdk->IsShowSelfAd()) {
        QZLog::Debug("UIGiftIcon ShowAdIcon: self-promotion is off");
        return;
    }
    currentCampaign = sdk->GetRecommendCampaign();
    if (!currentCampaign) return;
    SetShown(uiGiftGo, true);
    // GetIconUnit moves the icon it returns to the end of the campaign's list, so repeated calls
    // rotate: with A, B and C loaded, A comes first and B next.
    StartTask(UIUtils::SetTexture(uiGift, currentCampaign->GetIconUnit()));
}

void UIGiftIcon::OnAdIconClick() {
    if (!currentCampaign) return;
    QZLog::Debug("OnAdIconClick " + currentCampaign->ToString());
    if (auto* sdk = AdSdk::Instance()) sdk->ShowInterstitial(currentCampaign, "IconInterstitial");
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent("RecommendAd", currentCampaign->id, "Icon");
    if (oneTime) HideIcon();
}
