/*
 * Connects the campaign store to the ad system as a provider. Init reads the addresses from the
 * options and passes them to SelfAd. Showing takes the store's next campaign, or one the caller
 * chose, and puts it in a single pop-up that is kept for reuse; its close is reported as
 * interstitial_closed. Both ways of showing stop when AdSdk has self-promotion switched off.
 */
#include "services/selfpromo/SelfAdWrapper.h"

#include "engine/Log.h"
#include "services/QZLog.h"
#include "services/ads/AdConfig.h"
#include "services/ads/AdSdk.h"
#include "services/selfpromo/SelfAd.h"
#include "services/selfpromo/SelfAdInterstitial.h"

void SelfAdWrapper::Init(engine::Node* parent, Callback<AdBase*, AdEvent> callback) {
    AdBase::Init(parent, std::move(callback));
    OptionMap opts;
    if (auto* config = AdConfig::Instance()) opts = config->GetOpts("own_opts");
    // A missing option becomes empty text, which SelfAd::Init takes as no campaigns for conf and
    // as the default path for the other two.
    const std::string conf = AdConfig::GetOptAsString(opts, "conf", "");
    const std::string icon = AdConfig::GetOptAsString(opts, "icon_url", "");
    const std::string pic = AdConfig::GetOptAsString(opts, "pic_url", "");
    canvasGo = parent;
    if (parent) uiInterstitial = parent->GetComponentInChildren<SelfAdInterstitial>(true);
    QZLog::Debug("SelfAdWrapper conf: " + conf + ", icon_url: " + icon + ", pic_url: " + pic);
    selfAd = SelfAd::Instance();
    if (selfAd) selfAd->Init(conf, icon, pic);
}

void SelfAdWrapper::ChangeParent(engine::Node* parent) {
    AdBase::ChangeParent(parent);
    canvasGo = parent;
}

void SelfAdWrapper::ShowBanner() { QZLog::Debug("SelfAdWrapper ShowBanner"); }
void SelfAdWrapper::HideBanner() { QZLog::Debug("SelfAdWrapper ShowBanner"); }

bool SelfAdWrapper::IsInterstitialLoaded() { return selfAd && selfAd->InterstitialReady(true); }

void SelfAdWrapper::ShowInterstitial() {
    QZLog::Debug("SelfAdWrapper ShowInterstitial");
    AdSdk* sdk = AdSdk::Instance();
    const bool on = sdk && sdk->IsShowSelfAd();
    if (!on) {
        QZLog::Debug(std::string("AdSdk.Instance.IsShowSelfAd() : ") + (on ? "True" : "False"));
        return;
    }
    if (!selfAd) return;
    const bool portrait = !sdk->IsLandscape();
    // The store moves the campaign it returns to the end of its list, so the switch is tested
    // before asking and a refused showing costs no turn.
    if (auto campaign = selfAd->GetInterstitial(portrait)) ShowInterstitial(campaign, "Interstitial");
}

void SelfAdWrapper::ShowInterstitial(std::shared_ptr<SelfAdCampaign> campaign, const std::string& tracking) {
    AdSdk* sdk = AdSdk::Instance();
    const bool on = sdk && sdk->IsShowSelfAd();
    if (!on) {
        QZLog::Debug(std::string("AdSdk.Instance.IsShowSelfAd() : ") + (on ? "True" : "False"));
        return;
    }
    if (!uiInterstitial) {
        QZLog::Debug("uiInterstitial == null create one!");
        uiInterstitial = QZFloatDialog::Create<SelfAdInterstitial>(canvasGo.get(), kInterstitialTemplate);
    }
    if (!campaign) {
        QZLog::Debug("adUnit == null!!!!");
        return;
    }
    if (!uiInterstitial) return;
    uiInterstitial->SetAd(std::move(campaign), tracking);
    // The orchestrator hears the close, so it can bring the banner back.
    std::shared_ptr<bool> alive = alive_;
    // The pop-up may outlive this wrapper, and this is a bare pointer. The destructor sets the
    // shared flag to false, and the callback's own copy keeps the flag readable, so it is tested
    // before the wrapper is touched.
    uiInterstitial->ShowAdInterstitial([this, alive] {
        if (*alive) SafeCallback(AdEvent::interstitial_closed);
    });
}
