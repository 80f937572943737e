/*
 * Fetches the ad settings, as a remote table or the local default, and turns its
 * "name=value;name=value" entries into typed fields. Init starts the OnInit task once; the task
 * polls until a source is ready, falls back to the local one if the remote is slow or fails, then
 * runs ReadTable and sets ready. GetOpts parses an entry anew on each call and gives an empty map
 * while no source is ready. CheckEntry works on text alone and reports what the lenient parser
 * would pass over in silence.
 */
#include "services/ads/AdConfig.h"

#include <algorithm>
#include <climits>

#include "services/QZLog.h"
#include "services/ads/AdSdk.h"

std::string AdConfig::remoteConfigUrl;

// ---- option maps

void OptionMap::Set(std::string name, std::string value) {
    // A repeated name overwrites the value but keeps its first place, so the order of entries is
    // that of first appearance.
    for (auto& e : entries_)
        if (e.first == name) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(std::move(name), std::move(value));
}

const std::string* OptionMap::Find(std::string_view name) const {
    for (auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

// ---- parsing

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

template <class F>
void ForEachPiece(std::string_view text, F&& f) {
    size_t start = 0;
    // The bound includes the end of the text, so "a;" gives "a" and "", and an empty text gives
    // one empty piece. After the last piece start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t at = text.find(';', start);
        if (at == std::string_view::npos) at = text.size();
        f(text.substr(start, at - start));
        start = at + 1;
    }
}

// "'text' rest", built by appending (GCC 12 warns falsely on "'" + std::string(...) + ...).
std::string Said(std::string_view text, std::string_view rest) {
    std::string out;
    // Three more for the two quotes and the space.
    out.reserve(text.size() + rest.size() + 3);
    out += '\'';
    out.append(text);
    out += '\'';
    out += ' ';
    out.append(rest);
    return out;
}

// Options of the entries this layer and its users read as whole numbers.
const std::vector<std::pair<std::string, std::vector<std::string>>>& IntOptions() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"app_opts", {"force_redirect", "switch_menu", "ad_after_rate", "resume_ad", "rate_pop"}},
        {"ad_opts", {"banner_on", "full_on", "rewardedvideo_on", "rect_on", "retry_times", "retry_interval"}},
        {"full_opts_extra", {"video_menu", "times", "delay"}},
        {"recommend_ads", {"exe"}},
        {"notification", {"exe"}},
    };
    return table;
}
}  // namespace

// Accepts one optional sign and decimal digits with white space around them: " +12 " gives 12,
// while "1.5", "- 5" and "" fail. On failure out is left untouched.
bool AdConfig::ParseInt(std::string_view text, int& out) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    if (b == e) return false;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    if (b == e) return false;
    long long v = 0;
    for (size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Stops before v can overflow, yet lets 2147483648 through, because with a minus sign it
        // is the valid INT_MIN. Without the sign the range check below turns it down.
        if (v > (long long)INT_MAX + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

int AdConfig::GetOptAsInt(const OptionMap& map, std::string_view name, int defaultValue) {
    const std::string* v = map.Find(name);
    int out = 0;
    // A missing name and a malformed number both give the default.
    return v && ParseInt(*v, out) ? out : defaultValue;
}

std::string AdConfig::GetOptAsString(const OptionMap& map, std::string_view name, std::string defaultValue) {
    const std::string* v = map.Find(name);
    return v ? *v : defaultValue;
}

OptionMap AdConfig::ParserParams2Dict(std::string_view text) {
    OptionMap out;
    ForEachPiece(text, [&](std::string_view piece) {
        // Cut at the first "=", so "a=b=c" gives "a" the value "b=c". Pieces with no "=" or no
        // name are dropped, and spaces stay part of the name or value.
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos || eq == 0) return;
        out.Set(std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
    });
    return out;
}

const std::vector<std::string>& AdConfig::ProviderKeys() {
    // These are the names used in "ad_provider", which need not be the adapter's own: "plover"
    // stands for the adapter named "plover2".
    static const std::vector<std::string> keys = {"kestrel", "kestrel2", "osprey", "osprey2", "plover", "own"};
    return keys;
}

// Goes over the text twice: first piece by piece for faults of form and repeated names, then over
// the parsed map for values. The map holds one value per name, so for "a=x;a=1" the repeat is
// reported but "x" is not.
std::vector<std::string> AdConfig::CheckEntry(const std::string& key, std::string_view value) {
    std::vector<std::string> problems;
    std::vector<std::string> seen;
    ForEachPiece(value, [&](std::string_view piece) {
        if (piece.empty()) return;  // "a=1;" and "a=1;;b=2" are common and harmless
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            problems.push_back(Said(piece, "has no '='"));
            return;
        }
        if (eq == 0) {
            problems.push_back(Said(piece, "has no name"));
            return;
        }
        std::string name(piece.substr(0, eq));
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            problems.push_back(Said(name, "is given more than once (the last value counts)"));
        else
            seen.push_back(name);
    });
    const OptionMap opts = ParserParams2Dict(value);
    auto wantInt = [&](const std::string& name, const std::string& v) {
        // An empty value, as in "times=", is reported too, since ParseInt needs at least one
        // digit.
        int n = 0;
        if (!ParseInt(v, n)) problems.push_back(Said(name + "=" + v, "is not a whole number (taken as unset)"));
    };
    if (key == "ad_provider") {
        for (auto& [name, v] : opts) {
            auto& known = ProviderKeys();
            if (std::find(known.begin(), known.end(), name) == known.end())
                problems.push_back("unknown ad provider " + Said(name, ""));
            wantInt(name, v);
        }
    } else if (key == "banner_opts" || key == "full_opts" || key == "video_opts" || key == "rect_opts") {
        for (auto& [name, v] : opts) wantInt(name, v);
    } else {
        for (auto& [entry, names] : IntOptions()) {
            if (entry != key) continue;
            for (auto& name : names)
                if (const std::string* v = opts.Find(name)) wantInt(name, *v);
        }
    }
    return problems;
}

// ---- loading

void AdConfig::SetDefaultValue() {
    showBanner = false;
    showInterstitial = false;
    showRewardedVideo = false;
    showRectangle = false;
    video_menu = 10;
    show_interval = 3;
    show_delay = 2;
}

void AdConfig::Init() {
    if (isInit) return;
    SetDefaultValue();
    // Set before the task starts, so a further call cannot start a second one; it says nothing
    // about the table being read, which is what ready is for.
    isInit = true;
    StartTask(OnInit());
}

OptionMap AdConfig::GetOpts(const std::string& key) {
    if (!remoteConfig || !remoteConfig->Ready()) return {};
    return ParserParams2Dict(remoteConfig->GetValue(key));
}

engine::Task AdConfig::OnInit() {
    QZLog::Debug("AdConfig OnInit Start.");
    if (AdSdk::FORCE_LOCALCONFIG) {
        QZLog::Debug("force use local config!");
        remoteConfig = std::make_unique<DefaultConfig>();
    } else if (remoteConfigUrl.empty()) {
        QZLog::Debug("no remote config address, use local config!");
        remoteConfig = std::make_unique<DefaultConfig>();
    } else {
        remoteConfig = std::make_unique<CloudRemoteConfig>(remoteConfigUrl);
    }
    remoteConfig->Init();
    int waits = 0;
    // True from the start when the source already is the local one, as there is nothing further to
    // fall back to.
    bool localTried = dynamic_cast<DefaultConfig*>(remoteConfig.get()) != nullptr;
    while (!remoteConfig->Ready()) {
        QZLog::Debug("AdConfig OnInit not ready.");
        co_await engine::WaitRealSeconds(1.0);
        ++waits;
        // A fetch that has failed for good does not make the player wait out the full time.
        const bool gaveUp = remoteConfig->Failed();
        // Checked after each one-second wait, so a failed fetch is noticed at the next check and a
        // slow one after kFallbackSeconds waits. localTried limits this to a single attempt.
        if (!localTried && (waits == kFallbackSeconds || gaveUp)) {
            localTried = true;
            QZLog::Debug("AdConfig try to load local config!");
            auto local = std::make_unique<DefaultConfig>();
            local->Init();
            // If the local table is not ready either, the first source stays in place and the loop
            // goes on polling it.
            if (local->Ready()) {
                QZLog::Debug("AdConfig OnInit local config ready.");
                remoteConfig = std::move(local);  // also stops a fetch still in flight
            }
        }
    }
    ReadTable();
    // Set only after ReadTable, so whoever waits for it finds all fields filled.
    ready = true;
}

void AdConfig::ReadTable() {
    const OptionMap adProvider = GetOpts("ad_provider");
    QZLog::Debug("ad_provider opts count: " + std::to_string(adProvider.size()));
    for (auto& [name, value] : adProvider) {
        int state = 0;
        // An unreadable state counts as off; any other number than 0, negative ones included,
        // switches the provider on.
        if (!ParseInt(value, state)) state = 0;
        QZLog::Debug("OnInit ad provider = " + name + ", state: " + std::to_string(state));
        // Appended, so providers keep the order of the entry and a second run would list them
        // twice.
        if (state != 0) providers.push_back(name);
    }

    const OptionMap app = GetOpts("app_opts");
    force_redirect = GetOptAsInt(app, "force_redirect", 0);
    redirect_url = GetOptAsString(app, "redirect_url", "");
    // The switches compare with exactly 1, so "2" leaves them off, while force_redirect and
    // resume_ad keep the number as given.
    adSwitchMenu = GetOptAsInt(app, "switch_menu", 0) == 1;
    adAfterRate = GetOptAsInt(app, "ad_after_rate", 0) == 1;
    adResume = GetOptAsInt(app, "resume_ad", 0);
    QZLog::Debug("app_opts count: " + std::to_string(app.size()));

    const OptionMap ad = GetOpts("ad_opts");
    showBanner = GetOptAsInt(ad, "banner_on", 0) == 1;
    showInterstitial = GetOptAsInt(ad, "full_on", 0) == 1;
    showRewardedVideo = GetOptAsInt(ad, "rewardedvideo_on", 0) == 1;
    showRectangle = GetOptAsInt(ad, "rect_on", 0) == 1;
    skip_version = GetOptAsString(ad, "skip_version", "");
    // The present field values serve as defaults here. AdBase::Init copies both into each adapter,
    // so an adapter set up earlier keeps its older budget.
    retry_times = GetOptAsInt(ad, "retry_times", retry_times);
    retry_interval = GetOptAsInt(ad, "retry_interval", retry_interval);
    QZLog::Debug("ad_opts count: " + std::to_string(ad.size()));

    const OptionMap extra = GetOpts("full_opts_extra");
    video_menu = GetOptAsInt(extra, "video_menu", 10);
    show_interval = GetOptAsInt(extra, "times", 0);
    show_delay = GetOptAsInt(extra, "delay", 0);
    QZLog::Debug("full_opts_extra count: " + std::to_string(extra.size()));
}
