#pragma once
// An adapter over one ad network client: the common loading pattern every network adapter follows.
//
//   auto ad = std::make_unique<AdNetworkAdapter>("kestrel", TestAdNetwork::Get("kestrel"));
//   sdk->adList.emplace_back("kestrel", std::move(ad));   // AdSdk does this through the factory
//
// Per format: an empty unit id switches it off (one debug line); a request drops the old ad object
// and loads a new one; a load resets that format's retry counter; a failed load is retried after
// `retryInterval` seconds while fewer than `retryTimes` retries have been used in a row, and every
// failure is reported. Banners are hidden when they load (the orchestrator decides when to show) and
// stay loaded while hidden. A shown interstitial or video is followed by the next load. A rewarded
// video reports `rewardvideo_finished` on close only when it was watched to its end.
//
// The client must outlive the adapter (network clients live for the whole run).
#include <memory>
#include <string>

#include "services/ads/AdBase.h"
#include "services/ads/AdNetworkClient.h"

class AdNetworkAdapter : public AdBase {
public:
    AdNetworkAdapter(std::string name, AdNetworkClient* client);
    ~AdNetworkAdapter() override;

    std::string ToString() const override { return name_; }
    AdNetworkClient* Client() const { return client_; }

    void OnInit() override;
    void RequestBanner() override { Request(AdFormat::Banner); }
    void RequestRectangle() override { Request(AdFormat::Rectangle); }
    void RequestInterstitial() override { Request(AdFormat::Interstitial); }
    void RequestVideo() override { Request(AdFormat::RewardedVideo); }
    void AddTestDevice(const std::string& deviceId) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial() override;
    void ShowRewardedVideo() override;
    bool IsBannerLoaded() override { return bannerLoaded; }
    bool IsInterstitialLoaded() override;
    bool IsVideoLoaded() override;
    void SetMute() override;
    bool IsRectangleLoaded() override { return rectangleLoaded; }
    void ShowRectangle(int x, int y) override;
    void HideRectangle() override;

    // The current video has been watched to its end (cleared when the next one opens).
    bool getReward = false;

protected:
    struct Slot {
        std::unique_ptr<AdNetworkAd> ad;
    };
    Slot& SlotOf(AdFormat f) { return slots_[int(f)]; }
    void Request(AdFormat format);
    // Loads the same ad object again (a retry, or the next ad after a show).
    void Reload(AdFormat format);
    virtual void OnNetworkEvent(AdFormat format, const AdNetworkEvent& e);
    const std::string& UnitIdOf(AdFormat format) const;
    int& RetryOf(AdFormat format);
    void SetLoaded(AdFormat format, bool loaded);
    // Turns false when the adapter is gone: delayed work checks it first.
    std::weak_ptr<bool> Alive() const { return alive_; }

private:
    std::string name_;
    AdNetworkClient* client_;
    Slot slots_[4];
    bool videoLoaded_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
