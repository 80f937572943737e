/*
 * Turns a downloaded campaign list into campaigns whose pictures can be shown, and hands them out
 * in turn. Init asks AssetDownloader for the list; ReadList parses it, first collects the icons by
 * package and then builds one SelfAdCampaign per app with its icons. Each asset fetches its own
 * picture, and when that is on disk isLoaded turns true and assetUrl changes from the server
 * address to the file path. The query methods only look at these flags, so a campaign may become
 * available some time after it is listed. Installed apps are not offered.
 */
#include "services/selfpromo/SelfAd.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "services/Utils.h"
#include "services/selfpromo/AssetDownloader.h"
#include "services/selfpromo/PictureCheck.h"
#include "shell/Messenger.h"

namespace {

// Callers read parts[0] without a check, so the split has to give at least one piece even for
// empty text.
std::vector<std::string> SplitComma(const std::string& s) { return Utils::Split(s, ','); }

// A priority part that is not a whole number counts as 1.
int Priority(const std::vector<std::string>& parts) {
    if (parts.size() < 2 || parts[1].empty()) return 1;
    int v = 1;
    auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), v);
    // The end test is needed because from_chars accepts a numeric start: "5x" sets v to 5, yet the
    // result is 1.
    return ec == std::errc() && p == parts[1].data() + parts[1].size() ? v : 1;
}

// A file part joins a base address only as a plain name: no scheme, host or way up.
bool UsableFileName(const std::string& file) {
    if (file.empty() || file.size() > 200) return false;
    // Two dots are refused anywhere, so "a..b.png" fails too, while a single slash as in
    // "set/a.png" passes.
    if (file.find("..") != std::string::npos || file.find("//") != std::string::npos) return false;
    // unsigned char keeps bytes from 0x80 up, such as those of UTF-8 letters, from comparing as
    // negative and failing the <= 0x20 test.
    for (unsigned char c : file)
        if (c <= 0x20 || c == 0x7f || c == '\\' || c == '?' || c == '#' || c == ':') return false;
    return true;
}

bool IsOwnPackage(const std::string& id) { return !id.empty() && id == engine::Platform::PackageIdentifier(); }

bool IsInstalled(const std::string& id) {
    if (id.empty()) return false;
    const auto installed = engine::Platform::InstalledPackages();
    return std::find(installed.begin(), installed.end(), id) != installed.end();
}

// "https://host:port/any/path" -> "https://host:port".
std::string ServerOf(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const auto path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

// Cache files are pictures of at most AssetDownloader::kMaxFileBytes; only their header is looked at.
bool AcceptableCachedPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(size_t(AssetDownloader::kMaxFileBytes), '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than the buffer sets the fail state, so gcount tells what arrived. An
    // unreadable file leaves no bytes and is refused like an unknown format.
    head.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    std::string why;
    if (PictureCheck::Acceptable(head, &why)) return true;
    engine::LogWarning("SelfAd: a cached picture is refused and removed: " + why);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
}

}  // namespace

std::optional<JsonSelfAd> JsonSelfAd::Parse(const std::string& text) {
    // With exceptions off, broken text gives a discarded value, which is no object and so ends as
    // nullopt. Below this level a bad entry costs only itself.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    JsonSelfAd out;
    if (auto it = j.find("icon"); it != j.end() && it->is_array()) {
        for (const auto& e : *it) {
            if (e.is_string()) out.icon.push_back(e.get<std::string>());
            else engine::LogWarning("SelfAd: an icon entry is not text; skipped");
        }
    }
    if (auto it = j.find("app"); it != j.end() && it->is_array()) {
        for (const auto& e : *it) {
            JsonSelfAdJsonApp app;
            auto text = [&](const char* key, std::string& into, bool required) {
                auto f = e.find(key);
                // Missing or null passes for an optional field only; a value of the wrong type
                // fails either way, and a required text must not be empty.
                if (f == e.end() || f->is_null()) return !required;
                if (!f->is_string()) return false;
                into = f->get<std::string>();
                return !required || !into.empty();
            };
            auto number = [&](const char* key, int& into) {
                auto f = e.find(key);
                if (f == e.end() || f->is_null()) return true;
                // A missing number keeps its default, but 1.5 or "3" rejects the whole entry.
                if (!f->is_number_integer()) return false;
                into = f->get<int>();
                return true;
            };
            bool ok = e.is_object() && text("id", app.id, true) && text("url", app.url, true) &&
                      text("title", app.title, false) && text("desc", app.desc, false) &&
                      number("priority", app.priority) && number("reward", app.reward);
            if (ok) {
                if (auto f = e.find("portrait_pic"); f != e.end() && !f->is_null()) {
                    if (!f->is_array()) ok = false;
                    else
                        for (const auto& p : *f)
                            if (p.is_string()) app.portrait_pic.push_back(p.get<std::string>());
                }
            }
            std::string reason;
            if (ok && !engine::Platform::IsAllowedURL(app.url, &reason)) {
                engine::LogWarning("SelfAd: the store link of " + app.id + " is refused: " + reason);
                continue;
            }
            // A link that would promote this game in itself.
            if (ok && app.url.find(engine::Platform::PackageIdentifier()) != std::string::npos) {
                engine::LogWarning("SelfAd: a campaign links to this game; skipped");
                continue;
            }
            if (!ok) {
                engine::LogWarning("SelfAd: an app entry has missing or wrong fields; skipped");
                continue;
            }
            out.app.push_back(std::move(app));
        }
    }
    return out;
}

// ---- assets

void SelfAdAsset::FetchPicture() {
    // Must be called on an asset already owned by a shared_ptr: otherwise weak_from_this is empty
    // and the finished download is ignored. A cache hit sets the fields at once and sends no
    // broadcast; a download sends AD_ASSET_DOWNLOAD_COMPLETED. If the download fails, the callback
    // does not run and isLoaded stays false.
    auto* downloader = AssetDownloader::Instance();
    if (!downloader) return;
    if (const std::string cached = downloader->GetCachedAssetFilePath(assetUrl); !cached.empty()) {
        // A file kept before pictures were measured may be one too large to show: it goes.
        if (AcceptableCachedPicture(cached)) {
            isLoaded = true;
            assetUrl = cached;
            return;
        }
    }
    // The asset may be dropped before its download ends: hold it through a weak reference.
    std::weak_ptr<SelfAdAsset> weak = weak_from_this();
    // assetUrl is still the server address here, as only an accepted cache file replaces it, so a
    // refused one is fetched afresh.
    downloader->DownloadFile(assetUrl, 2.5f, 1, [weak](const std::string& path) {
        auto self = weak.lock();
        if (!self) return;
        self->isLoaded = true;
        self->assetUrl = path;
        Messenger::Broadcast<SelfAdAsset*>(AD_ASSET_DOWNLOAD_COMPLETED, self.get());
    });
}

std::string SelfAdAsset::ToString() const {
    return "SelfAdAsset id: " + id + ", assetUrl: " + assetUrl + ", isLoaded: " + (isLoaded ? "True" : "False") +
           ", priority: " + std::to_string(priority);
}

// ---- campaigns

SelfAdCampaign::SelfAdCampaign(const std::string& picBase, const JsonSelfAdJsonApp& app,
                               std::vector<SelfAdAssetPtr> icons)
    : assetsIcon(std::move(icons)),
      id(app.id),
      title(app.title),
      desc(app.desc),
      url(app.url),
      priority(app.priority),
      reward(app.reward),
      packageInstalled(IsInstalled(app.id)) {
    // The installed check is made once, at construction. An installed app fetches no portrait
    // pictures and is passed over when campaigns are handed out.
    if (packageInstalled) return;
    for (const std::string& entry : app.portrait_pic) {
        const auto parts = SplitComma(entry);
        if (!UsableFileName(parts[0])) {
            engine::LogWarning("SelfAd: a picture name of " + id + " is not usable; skipped");
            continue;
        }
        auto asset = std::make_shared<SelfAdAsset>(id, picBase + parts[0], Priority(parts));
        asset->FetchPicture();
        assetsPortrait.push_back(std::move(asset));
    }
}

namespace {
bool AnyLoaded(const std::vector<SelfAdAssetPtr>& list) {
    return std::any_of(list.begin(), list.end(), [](const SelfAdAssetPtr& a) { return a && a->isLoaded; });
}
}  // namespace

bool SelfAdCampaign::IsIconLoaded() {
    if (packageInstalled) return iconLoaded;
    // The flag is kept once true, which ends the scanning; this relies on isLoaded not being
    // cleared again.
    if (!iconLoaded) iconLoaded = AnyLoaded(assetsIcon);
    return iconLoaded;
}

bool SelfAdCampaign::IsPortraitLoaded() {
    if (packageInstalled) return portraitLoaded;
    if (!portraitLoaded) portraitLoaded = AnyLoaded(assetsPortrait);
    return portraitLoaded;
}

bool SelfAdCampaign::IsLandscapeLoaded() {
    if (packageInstalled) return landscapeLoaded;
    if (!landscapeLoaded) landscapeLoaded = AnyLoaded(assetsLandscape);
    return landscapeLoaded;
}

// Hands out icons in rotation, without regard to priority. With A and C loaded and B not, the list
// A, B, C gives A and becomes B, C, A; the next call gives C and leaves B, A, C.
std::string SelfAdCampaign::GetIconUnit() {
    for (std::size_t i = 0; i < assetsIcon.size(); ++i) {
        if (!assetsIcon[i] || !assetsIcon[i]->isLoaded) continue;
        SelfAdAssetPtr asset = assetsIcon[i];
        assetsIcon.erase(assetsIcon.begin() + std::ptrdiff_t(i));
        assetsIcon.push_back(asset);
        engine::LogDebug("GetIconUnit " + asset->ToString());
        return asset->assetUrl;
    }
    return {};
}

// Picks at random among the loaded pictures and leaves the list order alone; the result is empty
// when none is loaded.
std::string SelfAdCampaign::GetInterstitial(bool isPortrait) const {
    const auto& list = isPortrait ? assetsPortrait : assetsLandscape;
    std::vector<const SelfAdAsset*> loaded;
    for (const auto& a : list)
        if (a && a->isLoaded) loaded.push_back(a.get());
    if (loaded.empty()) return {};
    return loaded[std::size_t(engine::Random::Range(0, int(loaded.size())))]->assetUrl;
}

std::string SelfAdCampaign::ToString() const {
    return "SelfAdCampaign id: " + id + ", url: " + url + ", installed: " + (packageInstalled ? "True" : "False") +
           ", pictures: " + std::to_string(assetsPortrait.size()) + ", icons: " + std::to_string(assetsIcon.size());
}

// ---- the campaign store

void SelfAd::Init(const std::string& confUrl, const std::string& iconUrl, const std::string& picUrl) {
    if (isInit) return;
    isInit = true;
    mConfUrl = confUrl;
    if (mConfUrl.empty()) {
        engine::LogInfo("SelfAd: no campaign server is configured; no campaigns this run");
        mListRead = true;
        return;
    }
    const std::string server = ServerOf(mConfUrl);
    // File names are appended to these bases as they are, so a base passed in has to end with its
    // own separator.
    mIconUrl = iconUrl.empty() ? server + kIconPath : iconUrl;
    mPicUrl = picUrl.empty() ? server + kPicPath : picUrl;
    auto* downloader = AssetDownloader::Instance();
    if (!downloader) return;
    // The answer may come after this object is gone, so the callback holds a Ref and tests it.
    engine::Ref<SelfAd> self = this;
    downloader->DownloadContent(mConfUrl, 0, 3, [self](const std::string& text) {
        if (!self) return;
        engine::LogDebug("AdSdk selfad DownloadContent content: " + text.substr(0, 200));
        self->StartTask(self->ReadList(text));
    });
}

// text is taken by value because the coroutine outlives the callback that starts it: a reference
// could dangle after the first co_await.
engine::Task SelfAd::ReadList(std::string text) {
    std::optional<JsonSelfAd> doc;
    if (!text.empty()) doc = JsonSelfAd::Parse(text);
    if (!doc) {
        if (!text.empty()) engine::LogWarning("SelfAd: the campaign list is not a JSON object; no campaigns");
        mListRead = true;
        co_return;
    }
    std::map<std::string, std::vector<SelfAdAssetPtr>> icons;
    for (const std::string& entry : doc->icon) {
        const auto parts = SplitComma(entry);
        // An icon entry reads file,priority,package, and the last two may be absent.
        const std::string packageId = parts.size() > 2 ? parts[2] : std::string();
        if (IsOwnPackage(packageId)) continue;
        if (!UsableFileName(parts[0])) {
            engine::LogWarning("SelfAd: an icon name is not usable; skipped");
            continue;
        }
        auto asset = std::make_shared<SelfAdAsset>(packageId, mIconUrl + parts[0], Priority(parts));
        engine::LogDebug("SelfAd OnFetchConfig " + asset->ToString());
        asset->FetchPicture();
        icons[packageId].push_back(std::move(asset));
        // One entry per physics step: FetchPicture may read a whole cached file, and a long list
        // would otherwise do all of that in one go.
        co_await engine::NextPhysicsStep();
    }
    for (const JsonSelfAdJsonApp& app : doc->app) {
        if (IsOwnPackage(app.id)) continue;
        auto it = icons.find(app.id);
        // The icons must be complete by now, since the campaign takes its own copy of the list
        // here. Campaigns become visible to the queries one by one, before mListRead is set.
        selfAdUnitList.push_back(std::make_shared<SelfAdCampaign>(
            mPicUrl, app, it == icons.end() ? std::vector<SelfAdAssetPtr>{} : it->second));
        co_await engine::NextPhysicsStep();
    }
    mListRead = true;
}

// Round robin: the first campaign with a loaded picture goes to the back, so A, B, C all ready
// give A and leave B, C, A. Those not ready are stepped over and keep their order.
SelfAdCampaignPtr SelfAd::GetInterstitial(bool isPortrait) {
    for (std::size_t i = 0; i < selfAdUnitList.size(); ++i) {
        SelfAdCampaignPtr c = selfAdUnitList[i];
        engine::LogDebug("Campaign debug: " + c->ToString());
        if (c->packageInstalled || !c->IsInterstitialLoaded(isPortrait)) continue;
        selfAdUnitList.erase(selfAdUnitList.begin() + std::ptrdiff_t(i));
        selfAdUnitList.push_back(c);
        return c;
    }
    return nullptr;
}

// Needs both an icon and a picture of the asked orientation to be loaded and, unlike
// GetInterstitial, does not rotate the list. Only the first campaign with the id is considered; on
// false, campaign is null.
bool SelfAd::TryGetAdCampaign(const std::string& id, bool isPortrait, SelfAdCampaignPtr& campaign) {
    campaign = nullptr;
    auto it = std::find_if(selfAdUnitList.begin(), selfAdUnitList.end(), [&](auto& c) { return c->id == id; });
    if (it == selfAdUnitList.end() || (*it)->packageInstalled || !(*it)->IsIconLoaded() ||
        !(*it)->IsInterstitialLoaded(isPortrait)) {
        engine::LogDebug("TryGetAdCampaign id: " + id + " not found!");
        return false;
    }
    campaign = *it;
    engine::LogDebug("TryGetAdCampaign id: " + id + ", icon loaded: True, picture loaded: True, portrait: " +
                     (isPortrait ? "True" : "False"));
    return true;
}

bool SelfAd::InterstitialReady(bool isPortrait) {
    // ready is a reference, so the assignment in the return below stores the answer for that
    // orientation. It can stay true because the queries reorder selfAdUnitList but do not remove
    // campaigns.
    bool& ready = isPortrait ? isPortraitReady : isLandscapeReady;
    if (ready) return true;
    for (auto& c : selfAdUnitList)
        if (!c->packageInstalled && c->IsInterstitialLoaded(isPortrait)) return ready = true;
    return false;
}
