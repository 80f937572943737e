#pragma once
// The adapter base of the maker's own promotions: an interstitial can also be shown for a given
// campaign, with a text naming the place it was shown from ("Interstitial", "IconInterstitial").
#include <memory>
#include <string>

#include "services/ads/AdBase.h"

class SelfAdCampaign;  // one promoted app (the campaign store)

class AdSelfBase : public AdBase {
public:
    using AdBase::ShowInterstitial;
    virtual void ShowInterstitial(std::shared_ptr<SelfAdCampaign> campaign, const std::string& tracking) {}
};
