/*
 * Turns game events into JSON records and passes them to sinks. The client stamps each record with
 * times, its name and a number from a sequence kept on disk, then delivers it to its sinks in
 * turn. One sink appends lines to a size-limited file. The other keeps a queue in memory and in a
 * file, and Tick posts batches from the front of it to a collector. A batch keeps its id and
 * extent until it is accepted, so everything that alters the queue must leave those front records
 * in place or drop the batch too.
 */
#include "engine/AnalyticsClient.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/DataDir.h"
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
    // Written for design records even when it is 0, whereas the optional fields around it are left
    // out when empty or not positive.
    if (kind == "design") j["number"] = number;
    if (!id.empty()) j["id"] = id;
    if (seq > 0) j["seq"] = seq;
    if (ms > 0) j["ms"] = ms;
    // Event texts come from the game but may hold anything: replace bad UTF-8 rather than throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Parses without exceptions and builds a separate record, so out is untouched when the text is
// refused. Only "t" is required; a missing optional key keeps its default, but a key of the wrong
// type refuses the whole record.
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
    if (!str("id", r.id)) return false;
    for (auto [key, into] : {std::pair{"seq", &r.seq}, std::pair{"ms", &r.ms}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_number_integer()) return false;
        *into = it->get<std::int64_t>();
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
    // A missing file sets ec, which skips the rotation. With a limit of 1000, a file of 950 bytes
    // and a line of 60 rotate first, because 1010 is over. The rename replaces an earlier ".1", so
    // one old file is kept, and a line longer than the limit is still written whole.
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
    // A run of failed writes gives one warning; the next write that succeeds arms it again.
    if (!out && !mFailureLogged) {
        LogWarning("analytics: cannot write " + mPath + "; events are dropped until it can be written");
        mFailureLogged = true;
    } else if (out) {
        mFailureLogged = false;
    }
}

AnalyticsClient::AnalyticsClient(std::string name, std::vector<std::shared_ptr<AnalyticsSink>> sinks)
    : mName(std::move(name)), mSinks(std::move(sinks)) {}

// Builds 32 hex digits from four 32-bit values, lowest four bits first: 0x1A comes out as
// "a1000000".
std::string RandomHexId() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = rd();
        for (int k = 0; k < 8; ++k, v >>= 4) out += hex[v & 15];
    }
    return out;
}

AnalyticsSequence::AnalyticsSequence(std::string path) : mPath(std::move(path)) {
    std::ifstream in(mPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_object() && j.value("install", nlohmann::json()).is_string() &&
        j.value("reserved", nlohmann::json()).is_number_integer()) {
        mInstall = j["install"].get<std::string>();
        // Starts after the whole reserved block, used up or not: with 100 on disk the next number
        // is 101, even if the last run stopped at 7. That leaves gaps but repeats nothing. A
        // negative value counts as 0 and gives 1.
        mNext = std::max<std::int64_t>(0, j["reserved"].get<std::int64_t>()) + 1;
    }
    if (mInstall.empty()) {
        // No file, or a damaged one: a new install id, so numbers can start again without repeating ids.
        if (in.is_open()) LogWarning("analytics: the record numbering was damaged; numbering anew");
        mInstall = RandomHexId();
        mNext = 1;
    }
    // Marks nothing as reserved yet, so the first Next() has to save a block before it hands out a
    // number.
    mReservedUpTo = mNext - 1;
}

// Saves the upper end of a block before any number in it is used, so the file is written once per
// kBlock numbers. mReservedUpTo moves only after the rename has worked; on failure the old limit
// stays.
bool AnalyticsSequence::Reserve() {
    const std::int64_t upTo = mNext + kBlock - 1;
    nlohmann::json j;
    j["install"] = mInstall;
    j["reserved"] = upTo;
    std::error_code ec;
    const fs::path path(mPath);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const std::string tmp = mPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump();
        if (!out) return false;
    }
    // The block above has closed the temporary file by now. Renaming it over the old one means a
    // stop during the write leaves the previous numbering readable.
    fs::rename(tmp, mPath, ec);
    if (ec) return false;
    mReservedUpTo = upTo;
    return true;
}

std::int64_t AnalyticsSequence::Next() {
    // Unsaved, a number could come again after a restart; it is still handed out (the record is worth
    // more than the risk), and the next call tries the file again.
    if (mNext > mReservedUpTo && !Reserve()) LogDebug("analytics: cannot keep the record numbering");
    return mNext++;
}

// Keeps one sequence for the current data folder and replaces it when the path changes. That
// destroys the earlier object, so callers should ask again for each use and not hold on to the
// reference.
AnalyticsSequence& AnalyticsSequence::ForDataFolder() {
    static std::mutex lock;
    static std::unique_ptr<AnalyticsSequence> current;
    std::lock_guard<std::mutex> g(lock);
    const std::string path = DataFile("analytics/sequence.json");
    if (!current || current->mPath != path) current = std::make_unique<AnalyticsSequence>(path);
    return *current;
}

// Overwrites times, client, seq and id whatever the caller set. The id joins the install id and
// the number, so it stays distinct across installs whose counters both begin at 1. Null sinks are
// skipped.
void AnalyticsClient::Send(AnalyticsRecord record) {
    record.timeMs = AnalyticsNowMs();
    record.ms = WallClock::NowMs();
    record.client = mName;
    AnalyticsSequence& sequence = AnalyticsSequence::ForDataFolder();
    record.seq = sequence.Next();
    record.id = sequence.InstallId() + "-" + std::to_string(record.seq);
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

// The fields not named here keep their defaults, and ToJson leaves the empty ones out.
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

// Shared between mInFlight and the answer callback, which compares the pointers to tell whether
// its call is still the current one. The count is the number of records that call carried.
struct BatchCall {
    HttpCallPtr call;
    std::size_t count = 0;
};

BatchAnalyticsSink::BatchAnalyticsSink(std::string queuePath, Options options)
    : mPath(std::move(queuePath)), mOptions(options) {
    // A size of 0 would make every batch empty, and no record would ever leave the queue.
    if (mOptions.batchSize == 0) mOptions.batchSize = 1;
    Load();
}

BatchAnalyticsSink::~BatchAnalyticsSink() {
    // The answer callback captures this, so a call still under way must not go on to use a
    // destroyed sink.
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
    // Keeps the newest maxQueued lines. If this cuts off the start of a saved batch, the
    // comparison with "first" below fails and that batch is dropped.
    if (mQueue.size() > mOptions.maxQueued) mQueue.erase(mQueue.begin(), mQueue.end() - mOptions.maxQueued);
    // A batch sent by an earlier run and never answered goes again as it was, if its records are still
    // the first in the queue.
    std::ifstream batchIn(mPath + ".batch", std::ios::binary);
    if (!batchIn) return;
    std::stringstream ss;
    ss << batchIn.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    // The count must be unsigned, since a negative one would turn into a huge size. It must also
    // fit the queue, because Send reads that many lines from the front.
    if (j.is_object() && j.value("batch", nlohmann::json()).is_string() &&
        j.value("count", nlohmann::json()).is_number_unsigned() && j.value("first", nlohmann::json()).is_string()) {
        const auto count = j["count"].get<std::size_t>();
        if (count > 0 && count <= mQueue.size() && mQueue.front() == j["first"].get<std::string>()) {
            mBatchId = j["batch"].get<std::string>();
            mBatchCount = count;
            return;
        }
    }
    DropBatch();
}

// Needs a non-empty queue, as it stores the front line by which Load recognises the batch after a
// restart.
void BatchAnalyticsSink::SaveBatch() const {
    nlohmann::json j;
    j["batch"] = mBatchId;
    j["count"] = mBatchCount;
    j["first"] = mQueue.front();
    const std::string path = mPath + ".batch", tmp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!out) return;
    }
    fs::rename(tmp, path, ec);
}

void BatchAnalyticsSink::DropBatch() {
    mBatchId.clear();
    mBatchCount = 0;
    std::error_code ec;
    fs::remove(mPath + ".batch", ec);
}

// Writes the whole queue to a temporary file and renames it over the old one. It is needed
// whenever lines leave the queue, since appending can only add.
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
        // Drop the oldest tenth (not the batch on its way or waiting to go again) in one rewrite, so a
        // full queue does not rewrite its file for every new record.
        const std::size_t sending = mBatchCount;
        const std::size_t drop = std::max<std::size_t>(1, mOptions.maxQueued / 10);
        // With maxQueued 1000 and a batch of 50, the 1001st record removes entries 50 to 149 and
        // leaves 901, so the next 99 only append. The limit of size minus 1 spares the record just
        // added.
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
    // After the reset a late answer no longer matches mInFlight and is ignored; otherwise it could
    // erase records queued after queueing is turned on again.
    mInFlight.reset();
    mQueue.clear();
    DropBatch();
    std::error_code ec;
    fs::remove(mPath, ec);
}

void BatchAnalyticsSink::SetCollectorUrl(std::string url) {
    // rfind with position 0 tests only the start of the text, and is case-sensitive. An empty
    // address stops the sending, while Deliver goes on queueing.
    if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        LogWarning("analytics: the collector address " + HttpClient::LoggableUrl(url) + " is not http(s); not sending");
        url.clear();
    }
    mUrl = std::move(url);
}

void BatchAnalyticsSink::Tick(double now) {
    // Stored before the early return because Deliver and the answer callback take their time from
    // it, even while nothing can be sent.
    mLastNow = now;
    if (mInFlight || mUrl.empty() || mQueue.empty() || now < mNextTryAt) return;
    // Negative means no start time is known, as after the queue ran empty; the flush wait then
    // counts from this tick.
    if (mFirstQueuedAt < 0) mFirstQueuedAt = now;
    const bool full = mQueue.size() >= mOptions.batchSize;
    const bool waitedLongEnough = now - mFirstQueuedAt >= mOptions.flushSeconds;
    // A batch that has gone once (in this run or an earlier one) is not held back by the flush time.
    if (full || waitedLongEnough || mBackoff > 0 || !mBatchId.empty()) Send();
}

void BatchAnalyticsSink::Send() {
    // A batch that is still valid skips this block and goes out again with the same id and count,
    // even if more records have been queued since.
    if (mBatchId.empty() || mBatchCount == 0 || mBatchCount > mQueue.size()) {
        // A new batch: its id and extent are on disk before the first byte goes out.
        mBatchId = RandomHexId();
        mBatchCount = std::min(mQueue.size(), mOptions.batchSize);
        SaveBatch();
    }
    const std::size_t n = mBatchCount;
    // The queued lines are JSON objects already, so they are joined with commas as they stand;
    // encoding them again would turn them into strings.
    std::string body = "{\"events\":[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) body += ',';
        body += mQueue[i];
    }
    body += "],\"batch\":\"" + mBatchId + "\"}";
    HttpRequest req;
    req.url = mUrl;
    req.method = "POST";
    req.headers = {"Content-Type: application/json"};
    req.body = std::move(body);
    req.timeoutSeconds = mOptions.timeoutSeconds;
    req.maxBytes = 64 * 1024;
    auto batch = std::make_shared<BatchCall>();
    batch->count = n;
    // Set before the call is made, so the callback finds its own batch here even if it should run
    // before Send returns.
    mInFlight = batch;
    batch->call = Http().Send(std::move(req), [this, batch](const HttpResponse& r) {
        if (mInFlight != batch) return;
        mInFlight.reset();
        if (r.ok()) {
            // The sent records are still the first ones, since Deliver appends at the end and
            // trims behind them. The queue file is rewritten before the batch file goes: a stop in
            // between leaves a batch whose first line no longer matches, and Load drops it.
            mQueue.erase(mQueue.begin(), mQueue.begin() + std::ptrdiff_t(std::min(batch->count, mQueue.size())));
            Rewrite();
            DropBatch();
            mBackoff = 0;
            mNextTryAt = 0;
            // Records left over start a new flush wait from now instead of inheriting the age of
            // those just sent.
            mFirstQueuedAt = mQueue.empty() ? -1 : mLastNow;
        } else {
            // The collector may have stored it all the same: the same batch goes again, id and all.
            mBackoff = mBackoff <= 0 ? mOptions.retryMinSeconds : std::min(mBackoff * 2, mOptions.retryMaxSeconds);
            // The wait doubles up to the maximum: with limits of 5 and 60 seconds it runs 5, 10,
            // 20, 40, 60, 60. A success sets it back to 0.
            mNextTryAt = mLastNow + mBackoff;
            LogDebug("analytics: the collector did not take a batch (" +
                     (r.error.empty() ? "status " + std::to_string(r.status) : r.error) + "); trying again later");
        }
    });
}

}  // namespace engine
