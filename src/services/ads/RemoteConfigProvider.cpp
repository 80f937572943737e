/*
 * Supplies the ad configuration's table of names and texts from one of two sources: a packaged
 * comma-separated resource read in one go, or a JSON object fetched over HTTP. The remote source
 * is polled: Init sends the request, and the answer is looked at only when the caller asks Ready,
 * which takes it over, checks it and sets the flag that GetValue tests. So Init comes first, then
 * Ready until it returns true, then GetValue; before that, GetValue gives an empty string, just as
 * for an unknown key.
 */
#include "services/ads/RemoteConfigProvider.h"

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "services/QZLog.h"
#include "services/ads/AdConfig.h"

// ---- the packaged default

std::map<std::string, std::string> DefaultConfig::ParseTable(const std::string& text, bool logLines) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    bool header = true;
    // After the last line, start becomes size + 1, which ends the loop. A text ending in a line
    // feed yields one more, empty line, which the field count below drops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        size_t f = 0;
        // Empty fields are kept: "a,,b" gives three fields and the value "b". Fields after the
        // third are ignored, so "a,x,b,c" also gives "b".
        while (true) {
            size_t comma = line.find(',', f);
            fields.push_back(line.substr(f, comma == std::string::npos ? std::string::npos : comma - f));
            if (comma == std::string::npos) break;
            f = comma + 1;
        }
        if (fields.size() < 3) continue;  // an empty last line, a stray note
        if (logLines) QZLog::Debug("DefaultConfig init key: " + fields[0] + ", val: " + fields[2]);
        // When a name occurs twice, the later line wins.
        out[fields[0]] = fields[2];
    }
    return out;
}

void DefaultConfig::Init() {
    // Set before the load, so a missing resource makes Failed true instead of looking like a
    // source not yet tried.
    triedInit_ = true;
    auto text = engine::Res().LoadText(kResource);
    if (!text) {
        QZLog::Warning("DefaultConfig: no packaged table " + std::string(kResource));
        return;
    }
    defaultParams = ParseTable(*text);
    ready = true;
}

std::string DefaultConfig::GetValue(const std::string& key) {
    if (!ready) return {};
    auto it = defaultParams.find(key);
    return it == defaultParams.end() ? std::string() : it->second;
}

// ---- the remote-settings service

CloudRemoteConfig::CloudRemoteConfig(std::string url, double timeoutSeconds)
    : url_(std::move(url)), timeoutSeconds_(timeoutSeconds) {}

// A request still held here is cancelled; once Collect has taken the answer there is nothing left
// to cancel.
CloudRemoteConfig::~CloudRemoteConfig() {
    if (call_) call_->Cancel();
}

// Runs once per object: a second call does nothing, even after a failure, so there is no retry
// here.
void CloudRemoteConfig::Init() {
    if (inited) return;
    inited = true;
    if (url_.empty()) {
        failed_ = true;
        return;
    }
    engine::HttpRequest request;
    request.url = url_;
    request.timeoutSeconds = timeoutSeconds_;
    request.maxBytes = kMaxBytes;
    request.headers.push_back("Accept: application/json");
    call_ = engine::Http().Send(std::move(request));
}

// Does nothing without a request, while it is still running, or once its answer has been taken.
// Releasing call_ is what makes repeated Ready calls handle and log an answer only once.
void CloudRemoteConfig::Collect() {
    if (!call_ || !call_->Done()) return;
    // A copy, because call_ is released before the body is parsed.
    const engine::HttpResponse response = call_->Response();
    const std::string where = engine::HttpClient::LoggableUrl(url_);
    call_.reset();
    if (!response.error.empty()) {
        QZLog::Warning("CloudRemoteConfig: no table from " + where + ": " + response.error);
        failed_ = true;
        return;
    }
    if (!response.ok()) {
        QZLog::Warning("CloudRemoteConfig: " + where + " answered HTTP " + std::to_string(response.status));
        failed_ = true;
        return;
    }
    std::map<std::string, std::string> fallback;
    std::vector<std::string> problems;
    // The packaged table fills in entries that arrive broken; read only when one does.
    bool needFallback = false;
    // Parsed without exceptions, and only to look for values that are not text; ParseTable parses
    // the body again and reports what is wrong with it.
    auto parsed = nlohmann::json::parse(response.body, nullptr, false);
    if (parsed.is_object())
        for (auto& item : parsed.items())
            if (!item.value().is_string()) needFallback = true;
    if (needFallback) {
        if (auto text = engine::Res().LoadText(DefaultConfig::kResource, engine::LogErrors::No))
            fallback = DefaultConfig::ParseTable(*text, false);
    }
    std::map<std::string, std::string> table;
    if (!ParseTable(response.body, fallback, table, problems)) {
        QZLog::Warning("CloudRemoteConfig: the table from " + where + " is not usable: " +
                       (problems.empty() ? std::string("?") : problems.front()));
        failed_ = true;
        return;
    }
    for (auto& p : problems) QZLog::Warning("CloudRemoteConfig: " + p);
    table_ = std::move(table);
    // The service's update notification: the number of keys it now holds.
    QZLog::Debug("CloudRemoteConfig updated, keys: " + std::to_string(table_.size()));
}

bool CloudRemoteConfig::ParseTable(const std::string& body, const std::map<std::string, std::string>& fallback,
                                   std::map<std::string, std::string>& out, std::vector<std::string>& problems) {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        problems.push_back("the answer is not JSON");
        return false;
    }
    if (!parsed.is_object()) {
        problems.push_back("the answer is not a JSON object");
        return false;
    }
    if (parsed.empty()) {
        problems.push_back("the table is empty");
        return false;
    }
    out.clear();
    // With {"a":"x=1","b":5} and a fallback of b to "y=2", the result holds a as "x=1" and b as
    // "y=2", plus one problem line for b. Without that fallback, b is absent.
    for (auto& [key, value] : parsed.items()) {
        if (!value.is_string()) {
            auto it = fallback.find(key);
            problems.push_back("entry '" + key + "' is not text; " +
                               (it != fallback.end() ? "the packaged value is used" : "it is left out"));
            if (it != fallback.end()) out[key] = it->second;
            continue;
        }
        std::string text = value.get<std::string>();
        // Findings about the option text are only reported; the entry is kept as it arrived.
        for (auto& p : AdConfig::CheckEntry(key, text)) problems.push_back("entry '" + key + "': " + p);
        out[key] = std::move(text);
    }
    return true;
}

// Not a plain getter: this call is what moves a finished answer into the table, so GetValue
// returns nothing until Ready has been called.
bool CloudRemoteConfig::Ready() {
    Collect();
    ready = !table_.empty();
    return ready;
}

std::string CloudRemoteConfig::GetValue(const std::string& key) {
    if (!ready) return {};
    auto it = table_.find(key);
    return it == table_.end() ? std::string() : it->second;
}
