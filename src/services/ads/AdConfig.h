#pragma once
// The ad and app-behaviour settings of the service layer, read once per run.
//
//   AdConfig::Instance()->Init();                                  // start-up; loads in a frame task
//   if (cfg->ready) { auto opts = cfg->GetOpts("banner_opts");     // any entry, parsed
//                     int w = AdConfig::GetOptAsInt(opts, "kestrel_b", 0); }
//   int every = cfg->RatePop();                                     // the rating prompt's schedule
//
// The table comes from the remote-settings service (CloudRemoteConfig) at the address the start-up
// wiring set in `remoteConfigUrl`; with no address, or with AdSdk::FORCE_LOCALCONFIG, from the packaged
// "Text/default" at once; and when the service has nothing after ten seconds of game time, from the
// packaged default as well. Until then every ad format is off.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Task.h"
#include "services/ads/RemoteConfigProvider.h"
#include "shell/Singleton.h"

// An option string parsed: name -> value, enumerated in order of first occurrence.
class OptionMap {
public:
    using Entry = std::pair<std::string, std::string>;
    // A repeated name keeps its first position and takes the new value.
    void Set(std::string name, std::string value);
    // Null when absent.
    const std::string* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    bool operator==(const OptionMap&) const = default;

private:
    std::vector<Entry> entries_;
};

class AdConfig : public Singleton<AdConfig> {
public:
    // Seconds of game time (unscaled) the remote service gets before the packaged default is taken.
    static constexpr int kFallbackSeconds = 10;
    // Address of the remote-settings table (the settings asset or --config-url); empty: none.
    static std::string remoteConfigUrl;

    // ---- typed options, in the order the table is read (values before `ready` as set by Init)
    std::vector<std::string> providers;
    int rate_pop = 0;  // never set here: the rating controller reads "app_opts"/"rate_pop" (RatePop)
    std::string redirect_url;
    int force_redirect = 0;
    bool adSwitchMenu = false;
    bool adAfterRate = false;
    int adResume = 0;
    bool showBanner = false;
    bool showInterstitial = false;
    bool showRewardedVideo = false;
    bool showRectangle = false;
    int retry_times = 0;
    int retry_interval = 0;
    std::string skip_version;
    int video_menu = 10;
    int show_interval = 3;
    int show_delay = 2;
    bool isInit = false;
    bool ready = false;
    std::unique_ptr<RemoteConfigProvider> remoteConfig;

    // Once: the loading values, then the loading task. A second call does nothing.
    void Init();
    // The loading values, nothing started.
    void SetDefaultValue();

    // The entry parsed, when the current provider is ready; otherwise (or for a missing entry) empty.
    OptionMap GetOpts(const std::string& key);
    // An option as a signed 32-bit decimal (sign and surrounding white space allowed); the default
    // when the map lacks it or it has any other form.
    static int GetOptAsInt(const OptionMap& map, std::string_view name, int defaultValue);
    // The option's text as it is (an empty value stays empty); the default only when it is absent.
    static std::string GetOptAsString(const OptionMap& map, std::string_view name, std::string defaultValue);
    // "a=1;;b;=5;c=x=y" -> {a: 1, c: x=y}: pairs at ";", name before the first "=", nothing trimmed;
    // pairs without "=" or with an empty name are skipped.
    static OptionMap ParserParams2Dict(std::string_view text);
    // What a table entry would trip over (pairs without "=", empty names, repeated names, options
    // that should be whole numbers, unknown provider keys); empty when it is clean.
    static std::vector<std::string> CheckEntry(const std::string& key, std::string_view value);
    // The whole number a text holds, as GetOptAsInt reads it; false for anything else.
    static bool ParseInt(std::string_view text, int& out);

    // ---- accessors for other parts of the game
    // "app_opts"/"rate_pop": the rating prompt may come on every n-th request; 0 or less: never.
    int RatePop() { return GetOptAsInt(GetOpts("app_opts"), "rate_pop", 0); }

    // The provider keys an "ad_provider" entry may name.
    static const std::vector<std::string>& ProviderKeys();

private:
    engine::Task OnInit();
    void ReadTable();
};
