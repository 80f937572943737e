#pragma once
// The promotion pop-ups: a campaign's picture full screen (beside the banner's strip), and the quit
// pop-up with a campaign. A tap on the picture opens the campaign's store page.
#include <memory>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "shell/Callback.h"
#include "shell/QZFloatDialog.h"

class SelfAdCampaign;

// Fits a promotion box to the screen, leaving the banner's strip free at the banner's side.
void FitPromotionBox(engine::Node* box);

class SelfAdInterstitial : public QZFloatDialog {
public:
    engine::Ref<engine::Node> boxRectTrans;
    engine::Ref<engine::Image> uiAdImage;
    engine::Ref<engine::Button> uiCloseBtn, uiAdImageBtn;
    bool isPortrait = true;
    std::shared_ptr<SelfAdCampaign> adUnit;
    std::string tracking;

    void Awake() override;
    void BeforeShow() override { FitPromotionBox(boxRectTrans.get()); }
    void SetAd(std::shared_ptr<SelfAdCampaign> campaign, const std::string& trackingText);
    void ShowAdInterstitial(Callback<> callback = {});
    void OnAdClick();
    // True once the campaign's picture is on screen.
    bool PictureShown() const { return uiAdImage && uiAdImage->node()->ActiveSelf(); }

    static void Describe(engine::ComponentType<SelfAdInterstitial>& t) {
        QZFloatDialog::Describe(t);
        t.Field("boxRectTrans", &SelfAdInterstitial::boxRectTrans);
        t.Field("uiAdImage", &SelfAdInterstitial::uiAdImage);
        t.Field("uiCloseBtn", &SelfAdInterstitial::uiCloseBtn);
        t.Field("uiAdImageBtn", &SelfAdInterstitial::uiAdImageBtn);
        t.Handler("OnAdClick", &SelfAdInterstitial::OnAdClick);
    }
};

class SelfAdQuitDialog : public QZFloatDialog {
public:
    engine::Ref<engine::Node> boxRectTrans, uiChild;
    engine::Ref<engine::Image> uiAdImage;
    engine::Ref<engine::Button> uiCloseBtn, uiMoreBtn, uiExitBtn, uiAdImg;
    bool isPortrait = true;
    std::shared_ptr<SelfAdCampaign> adUnit;

    void Awake() override;
    void BeforeShow() override { FitPromotionBox(boxRectTrans.get()); }
    void SetAd(std::shared_ptr<SelfAdCampaign> campaign) { adUnit = std::move(campaign); }
    void ShowQuitDialog();
    void OnExitBtn();
    void OnCancelBtn();
    void OnAdClick();

    static void Describe(engine::ComponentType<SelfAdQuitDialog>& t) {
        QZFloatDialog::Describe(t);
        t.Field("boxRectTrans", &SelfAdQuitDialog::boxRectTrans);
        t.Field("uiChild", &SelfAdQuitDialog::uiChild);
        t.Field("uiAdImage", &SelfAdQuitDialog::uiAdImage);
        t.Field("uiCloseBtn", &SelfAdQuitDialog::uiCloseBtn);
        t.Field("uiMoreBtn", &SelfAdQuitDialog::uiMoreBtn);
        t.Field("uiExitBtn", &SelfAdQuitDialog::uiExitBtn);
        t.Field("uiAdImg", &SelfAdQuitDialog::uiAdImg);
        t.Handler("OnExitBtn", &SelfAdQuitDialog::OnExitBtn);
        t.Handler("OnCancelBtn", &SelfAdQuitDialog::OnCancelBtn);
        t.Handler("OnAdClick", &SelfAdQuitDialog::OnAdClick);
    }
};

// The small promotion icon some pop-ups hold: the next recommended campaign's icon, which opens that
// campaign as an interstitial. The pop-up that holds it calls ShowAdIcon once it has appeared.
class UIGiftIcon : public engine::Component {
public:
    engine::Ref<engine::Node> uiGiftGo;
    engine::Ref<engine::Image> uiGift;
    engine::Ref<engine::Button> uiGiftBtn;
    bool oneTime = false;
    float refreshSeconds = 0;
    std::shared_ptr<SelfAdCampaign> currentCampaign;

    void Awake() override;
    void ShowAdIcon();
    void HideIcon();
    void OnAdIconClick();

    static void Describe(engine::ComponentType<UIGiftIcon>& t) {
        t.Field("uiGiftGo", &UIGiftIcon::uiGiftGo);
        t.Field("uiGift", &UIGiftIcon::uiGift);
        t.Field("uiGiftBtn", &UIGiftIcon::uiGiftBtn);
        t.Field("oneTime", &UIGiftIcon::oneTime);
        t.Field("refreshSeconds", &UIGiftIcon::refreshSeconds);
        t.Handler("OnAdIconClick", &UIGiftIcon::OnAdIconClick);
    }
};
