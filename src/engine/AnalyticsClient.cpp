#include "engine/AnalyticsClient.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

std::int64_t AnalyticsNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string AnalyticsRecord::ToJson() const {
    nlohmann::ordered_json j;
    j["t"] = timeMs;
    j["client"] = client;
    j["kind"] = kind;
    j["name"] = name;
    if (!value.empty()) j["value"] = value;
    if (!attributes.empty()) j["attrs"] = attributes;
    if (kind == "design") j["number"] = number;
    // Event texts come from the game but may hold anything: replace bad UTF-8 rather than throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool AnalyticsRecord::FromJson(const std::string& text, AnalyticsRecord& out) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    auto str = [&](const char* key, std::string& into) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return false;
        into = it->get<std::string>();
        return true;
    };
    AnalyticsRecord r;
    auto t = j.find("t");
    if (t == j.end() || !t->is_number_integer()) return false;
    r.timeMs = t->get<std::int64_t>();
    if (!str("client", r.client) || !str("kind", r.kind) || !str("name", r.name) || !str("value", r.value))
        return false;
    if (auto a = j.find("attrs"); a != j.end()) {
        if (!a->is_object()) return false;
        for (auto& [k, v] : a->items()) {
            if (!v.is_string()) return false;
            r.attributes[k] = v.get<std::string>();
        }
    }
    if (auto n = j.find("number"); n != j.end()) {
        if (!n->is_number()) return false;
        r.number = n->get<double>();
    }
    out = std::move(r);
    return true;
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string path, std::size_t maxBytes)
    : mPath(std::move(path)), mMaxBytes(maxBytes) {}

void JsonLinesAnalyticsSink::Deliver(const AnalyticsRecord& record) {
    const std::string line = record.ToJson() + "\n";
    std::error_code ec;
    const fs::path path(mPath);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const auto size = fs::file_size(path, ec);
    if (!ec && size + line.size() > mMaxBytes) {
        fs::rename(path, mPath + ".1", ec);
        if (ec && !mFailureLogged) {
            LogWarning("analytics: cannot rotate " + mPath + ": " + ec.message());
            mFailureLogged = true;
        }
    }
    std::ofstream out(mPath, std::ios::app | std::ios::binary);
    out << line;
    out.flush();
    if (!out && !mFailureLogged) {
        LogWarning("analytics: cannot write " + mPath + "; events are dropped until it can be written");
        mFailureLogged = true;
    } else if (out) {
        mFailureLogged = false;
    }
}

AnalyticsClient::AnalyticsClient(std::string name, std::vector<std::shared_ptr<AnalyticsSink>> sinks)
    : mName(std::move(name)), mSinks(std::move(sinks)) {}

void AnalyticsClient::Send(AnalyticsRecord record) {
    record.timeMs = AnalyticsNowMs();
    record.client = mName;
    for (auto& sink : mSinks)
        if (sink) sink->Deliver(record);
}

void AnalyticsClient::Start(const std::string& appKey, const std::string& channel) {
    mStarted = true;
    // The key identifies the game to the service; it is not written out with the events.
    AnalyticsRecord r;
    r.kind = "start";
    r.name = channel;
    Send(std::move(r));
}

void AnalyticsClient::LevelStarted(const std::string& level) { Send({.kind = "level_start", .name = level}); }
void AnalyticsClient::LevelFinished(const std::string& level) { Send({.kind = "level_finish", .name = level}); }
void AnalyticsClient::LevelFailed(const std::string& level) { Send({.kind = "level_fail", .name = level}); }

void AnalyticsClient::Event(const std::string& name, const std::string& value) {
    Send({.kind = "event", .name = name, .value = value});
}

void AnalyticsClient::Event(const std::string& name, const std::map<std::string, std::string>& attributes) {
    Send({.kind = "event", .name = name, .attributes = attributes});
}

void AnalyticsClient::DesignEvent(const std::string& id, double number) {
    Send({.kind = "design", .name = id, .number = number});
}

}  // namespace engine
