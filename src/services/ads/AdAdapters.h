#pragma once
// The five network adapters the configuration can name. Each is the common loading pattern of
// AdNetworkAdapter with its own network's ways:
//
//   provider  name      network                 formats
//   kestrel   kestrel   first network           banner, interstitial, rewarded video, rectangle
//   kestrel2  kestrel2  first, second unit ids  as kestrel
//   osprey    osprey    second network          banner, interstitial, rewarded video
//   osprey2   osprey2   second, second unit ids as osprey
//   plover    plover2   the platform's own ads  interstitial, rewarded video
//
// The second instances only rename themselves, so they read their own weights and unit ids and run
// beside the first ones on the same network client.
#include <memory>
#include <string>

#include "services/ads/AdNetworkAdapter.h"

class AdKestrel : public AdNetworkAdapter {
public:
    explicit AdKestrel(AdNetworkClient* client, std::string name = "kestrel")
        : AdNetworkAdapter(std::move(name), client) {}

    std::string testDeviceId;

    void AddTestDevice(const std::string& deviceId) override;
    void RequestRectangle() override;
    // The request every load carries: the test device when one is set.
    std::string CreateAdRequest() const { return testDeviceId; }

protected:
    void OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) override;
};

class AdKestrel2 : public AdKestrel {
public:
    explicit AdKestrel2(AdNetworkClient* client) : AdKestrel(client, "kestrel2") {}
};

class AdOsprey : public AdNetworkAdapter {
public:
    explicit AdOsprey(AdNetworkClient* client, std::string name = "osprey")
        : AdNetworkAdapter(std::move(name), client) {}

    void HideBanner() override;
    void ShowInterstitial() override;
    // No rectangles and no mute on this network.
    void RequestRectangle() override {}
    void ShowRectangle(int, int) override {}
    bool IsRectangleLoaded() override { return false; }
    void SetMute() override {}

protected:
    void OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) override;
};

class AdOsprey2 : public AdOsprey {
public:
    explicit AdOsprey2(AdNetworkClient* client) : AdOsprey(client, "osprey2") {}
};

class AdPlover : public AdNetworkAdapter {
public:
    enum class ShowResult { Failed, Skipped, Finished };

    explicit AdPlover(AdNetworkClient* client) : AdNetworkAdapter("plover2", client) {}

    bool mute = false;
    bool isShowingRewardedVideo = false;

    void OnInit() override;
    // The service loads its units by itself: no requests, no load events, no retries.
    void RequestBanner() override {}
    void RequestRectangle() override {}
    void RequestInterstitial() override {}
    void RequestVideo() override {}
    void ShowBanner() override {}
    bool IsBannerLoaded() override { return false; }
    bool IsInterstitialLoaded() override;
    bool IsVideoLoaded() override;
    void ShowInterstitial() override;
    void ShowRewardedVideo() override;
    void SetMute() override { mute = true; }

    void ShowAdvertisement(AdFormat format);
    void HandleShowResult(ShowResult result);

protected:
    void OnNetworkEvent(AdFormat format, const AdNetworkEvent& e) override;

private:
    float mVolumeBefore = 1;
    bool mShowing = false;
};
