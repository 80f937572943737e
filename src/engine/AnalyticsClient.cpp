#include "engine/AnalyticsClient.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/WallClock.h"

namespace engine {

namespace fs = std::filesystem;

std::int64_t AnalyticsNowMs() { return WallClock::Now() * 1000; }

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

// ---- batches to a collector

namespace engine {

struct BatchCall {
    HttpCallPtr call;
    std::size_t count = 0;
};

BatchAnalyticsSink::BatchAnalyticsSink(std::string queuePath, Options options)
    : mPath(std::move(queuePath)), mOptions(options) {
    if (mOptions.batchSize == 0) mOptions.batchSize = 1;
    Load();
}

BatchAnalyticsSink::~BatchAnalyticsSink() {
    if (mInFlight && mInFlight->call) mInFlight->call->Cancel();
}

void BatchAnalyticsSink::Load() {
    std::ifstream in(mPath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        AnalyticsRecord r;
        // A line cut by a kill mid-write is dropped, not sent.
        if (AnalyticsRecord::FromJson(line, r)) mQueue.push_back(line);
    }
    if (mQueue.size() > mOptions.maxQueued) mQueue.erase(mQueue.begin(), mQueue.end() - mOptions.maxQueued);
}

void BatchAnalyticsSink::Rewrite() const {
    std::error_code ec;
    const fs::path path(mPath);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const std::string tmp = mPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const auto& l : mQueue) out << l << '\n';
        if (!out) return;
    }
    fs::rename(tmp, mPath, ec);
}

void BatchAnalyticsSink::Deliver(const AnalyticsRecord& record) {
    if (!mQueueing) return;
    const std::string line = record.ToJson();
    if (mQueue.empty()) mFirstQueuedAt = mLastNow;
    mQueue.push_back(line);
    if (mQueue.size() > mOptions.maxQueued) {
        // Drop the oldest tenth (not the batch on its way) in one rewrite, so a full queue does not
        // rewrite its file for every new record.
        const std::size_t sending = mInFlight ? mInFlight->count : 0;
        const std::size_t drop = std::max<std::size_t>(1, mOptions.maxQueued / 10);
        const std::size_t from = std::min(sending, mQueue.size());
        const std::size_t to = std::min(mQueue.size() - 1, from + drop);
        mQueue.erase(mQueue.begin() + std::ptrdiff_t(from), mQueue.begin() + std::ptrdiff_t(to));
        Rewrite();
        return;
    }
    std::error_code ec;
    const fs::path path(mPath);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(mPath, std::ios::app | std::ios::binary);
    out << line << '\n';
}

void BatchAnalyticsSink::SetQueueing(bool on) {
    mQueueing = on;
    if (on) return;
    if (mInFlight && mInFlight->call) mInFlight->call->Cancel();
    mInFlight.reset();
    mQueue.clear();
    std::error_code ec;
    fs::remove(mPath, ec);
}

void BatchAnalyticsSink::SetCollectorUrl(std::string url) {
    if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        LogWarning("analytics: the collector address " + HttpClient::LoggableUrl(url) + " is not http(s); not sending");
        url.clear();
    }
    mUrl = std::move(url);
}

void BatchAnalyticsSink::Tick(double now) {
    mLastNow = now;
    if (mInFlight || mUrl.empty() || mQueue.empty() || now < mNextTryAt) return;
    if (mFirstQueuedAt < 0) mFirstQueuedAt = now;
    const bool full = mQueue.size() >= mOptions.batchSize;
    const bool waitedLongEnough = now - mFirstQueuedAt >= mOptions.flushSeconds;
    if (full || waitedLongEnough || mBackoff > 0) Send();
}

void BatchAnalyticsSink::Send() {
    const std::size_t n = std::min(mQueue.size(), mOptions.batchSize);
    std::string body = "{\"events\":[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) body += ',';
        body += mQueue[i];
    }
    body += "]}";
    HttpRequest req;
    req.url = mUrl;
    req.method = "POST";
    req.headers = {"Content-Type: application/json"};
    req.body = std::move(body);
    req.timeoutSeconds = mOptions.timeoutSeconds;
    req.maxBytes = 64 * 1024;
    auto batch = std::make_shared<BatchCall>();
    batch->count = n;
    mInFlight = batch;
    batch->call = Http().Send(std::move(req), [this, batch](const HttpResponse& r) {
        if (mInFlight != batch) return;
        mInFlight.reset();
        if (r.ok()) {
            mQueue.erase(mQueue.begin(), mQueue.begin() + std::ptrdiff_t(std::min(batch->count, mQueue.size())));
            Rewrite();
            mBackoff = 0;
            mNextTryAt = 0;
            mFirstQueuedAt = mQueue.empty() ? -1 : mLastNow;
        } else {
            mBackoff = mBackoff <= 0 ? mOptions.retryMinSeconds : std::min(mBackoff * 2, mOptions.retryMaxSeconds);
            mNextTryAt = mLastNow + mBackoff;
            LogDebug("analytics: the collector did not take a batch (" +
                     (r.error.empty() ? "status " + std::to_string(r.status) : r.error) + "); trying again later");
        }
    });
}

}  // namespace engine
