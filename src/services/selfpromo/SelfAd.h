#pragma once
// The maker's own promotion: a campaign list from the asset server, its pictures in the file cache,
// and the choice of which campaign to show. Installed apps and the game itself are never promoted.
//
//     SelfAd::Instance()->Init(confUrl, iconUrl, picUrl);   // once; empty addresses take the defaults
//     if (SelfAdCampaignPtr c = SelfAd::Instance()->GetInterstitial(true)) Show(c->GetInterstitial(true));
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "shell/Singleton.h"

// One entry of the campaign list's "app" array.
struct JsonSelfAdJsonApp {
    std::vector<std::string> portrait_pic;
    std::string url;
    int priority = 0;
    std::string id;
    std::string title;
    std::string desc;
    int reward = 0;
};

// The campaign list document. Entries that are not usable are left out one by one (and logged), so a
// bad entry never costs the good ones.
struct JsonSelfAd {
    std::vector<std::string> icon;
    std::vector<JsonSelfAdJsonApp> app;

    // None when the text is not a JSON object.
    static std::optional<JsonSelfAd> Parse(const std::string& text);
};

class SelfAdAsset : public std::enable_shared_from_this<SelfAdAsset> {
public:
    std::string id;
    std::string assetUrl;  // the download address until loaded, then the local file
    int priority = 1;
    bool isLoaded = false;

    SelfAdAsset(std::string id_, std::string url, int priority_) : id(std::move(id_)), assetUrl(std::move(url)), priority(priority_) {}
    // From the cache at once, else a queued download; broadcasts "AD_ASSET_DOWNLOAD_COMPLETED" when it arrives.
    void FetchPicture();
    std::string ToString() const;
};
using SelfAdAssetPtr = std::shared_ptr<SelfAdAsset>;

inline constexpr const char* AD_ASSET_DOWNLOAD_COMPLETED = "AD_ASSET_DOWNLOAD_COMPLETED";

class SelfAdCampaign {
public:
    std::vector<SelfAdAssetPtr> assetsPortrait, assetsLandscape, assetsIcon;
    std::string id, title, desc, url;
    int priority = 0, reward = 0;
    bool packageInstalled = false;

    SelfAdCampaign(const std::string& picBase, const JsonSelfAdJsonApp& app, std::vector<SelfAdAssetPtr> icons);

    bool IsIconLoaded();
    bool IsPortraitLoaded();
    bool IsLandscapeLoaded();
    bool IsInterstitialLoaded(bool isPortrait) { return isPortrait ? IsPortraitLoaded() : IsLandscapeLoaded(); }
    // The first loaded icon (then moved to the end of the list), or empty text.
    std::string GetIconUnit();
    // One loaded picture of the orientation at random, or empty text.
    std::string GetInterstitial(bool isPortrait) const;
    std::string ToString() const;

private:
    bool portraitLoaded = false, landscapeLoaded = false, iconLoaded = false;
};
using SelfAdCampaignPtr = std::shared_ptr<SelfAdCampaign>;

class SelfAd : public Singleton<SelfAd> {
public:
    // The campaign server's paths; the server itself comes from the configuration, and without one the
    // game has no campaigns and asks nobody.
    static constexpr const char* kConfPath = "/remote_config/conf/normal.conf";
    static constexpr const char* kIconPath = "/remote_config/icon/";
    static constexpr const char* kPicPath = "/remote_config/pic/";

    std::vector<SelfAdCampaignPtr> selfAdUnitList;
    bool isInit = false;
    std::string mConfUrl, mIconUrl, mPicUrl;

    // Once. An empty icon or picture base is taken from the list's address (its server with the default
    // paths); with no list address nothing is fetched.
    void Init(const std::string& confUrl, const std::string& iconUrl, const std::string& picUrl);
    SelfAdCampaignPtr GetInterstitial(bool isPortrait);
    bool TryGetAdCampaign(const std::string& id, bool isPortrait, SelfAdCampaignPtr& campaign);
    bool InterstitialReady(bool isPortrait);
    std::vector<SelfAdCampaignPtr> GetAllAds() const { return selfAdUnitList; }
    // True once the list has been read (or failed to parse).
    bool ListRead() const { return mListRead; }

private:
    engine::Task ReadList(std::string text);
    bool isPortraitReady = false, isLandscapeReady = false;
    bool mListRead = false;
};
