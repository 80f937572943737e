#pragma once
// Where the phone's analytics clients would deliver events. Here a client turns each call into one
// record and hands it to its delivery sinks: a JSON-lines file in the data folder, and (when a collector
// is configured) HTTP batches.
//
//     auto file = std::make_shared<engine::JsonLinesAnalyticsSink>(engine::DataFile("analytics/events.jsonl"));
//     engine::AnalyticsClient client("tallyo", {file});
//     client.LevelStarted("1");   // one line: {"t":...,"client":"tallyo","kind":"level_start","name":"1"}
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AnalyticsRecord {
    std::int64_t timeMs = 0;        // calendar time of the call, ms since the epoch
    std::string client;             // which client library sent it
    std::string kind;               // "start", "level_start", "level_finish", "level_fail", "event", "design"
    std::string name;               // level text, event name or design-event id
    std::string value;              // event value (empty for the others)
    std::map<std::string, std::string> attributes;  // event attributes
    double number = 0;              // design-event number

    // One compact JSON object (no trailing newline).
    std::string ToJson() const;
    // The record of a JSON object written by ToJson; false for anything else.
    static bool FromJson(const std::string& text, AnalyticsRecord& out);
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Deliver(const AnalyticsRecord& record) = 0;
};

// Appends one line per record. When the file would grow past `maxBytes` it is rotated to "<path>.1"
// (replacing the older rotation), so at most about twice the cap is kept. Write failures are logged once
// and the record is dropped: analytics must never stop the game.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    static constexpr std::size_t kDefaultMaxBytes = 1 << 20;
    explicit JsonLinesAnalyticsSink(std::string path, std::size_t maxBytes = kDefaultMaxBytes);
    void Deliver(const AnalyticsRecord& record) override;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    std::size_t mMaxBytes;
    bool mFailureLogged = false;
};

// Sends records to a collector in batches (a JSON object {"events": [record, ...]} by POST). Records wait
// in a queue file in the data folder until the collector has taken them, so events of a run without
// network are sent by a later run. Sending happens from Tick on the main thread and never waits.
class BatchAnalyticsSink : public AnalyticsSink {
public:
    struct Options {
        std::size_t batchSize = 50;         // records per request
        double flushSeconds = 30;           // a smaller batch waits at most this long
        double retryMinSeconds = 5;         // back-off after a failed request, doubling ...
        double retryMaxSeconds = 300;       // ... up to this
        std::size_t maxQueued = 5000;       // the oldest records go first when the queue is full
        double timeoutSeconds = 10;
    };

    BatchAnalyticsSink(std::string queuePath, Options options);
    explicit BatchAnalyticsSink(std::string queuePath) : BatchAnalyticsSink(std::move(queuePath), Options{}) {}
    ~BatchAnalyticsSink() override;

    void Deliver(const AnalyticsRecord& record) override;
    // Empty: keep queueing. Only http and https addresses are used.
    void SetCollectorUrl(std::string url);
    // Off: no collector will take records (the configuration names none); the queue is dropped.
    void SetQueueing(bool on);
    // Call once a frame with a steady clock in seconds; starts a request when one is due.
    void Tick(double nowSeconds);

    std::size_t Queued() const { return mQueue.size(); }
    bool Sending() const { return mInFlight != nullptr; }

private:
    void Load();
    void Rewrite() const;
    void Send();

    std::string mPath;
    Options mOptions;
    std::string mUrl;
    std::vector<std::string> mQueue;  // one JSON record per entry, oldest first
    std::shared_ptr<struct BatchCall> mInFlight;
    double mFirstQueuedAt = -1;
    double mNextTryAt = 0;
    double mBackoff = 0;
    double mLastNow = 0;
    bool mQueueing = true;
};

// The two client kinds of the phone share one shape here: each call becomes a record for every sink.
class AnalyticsClient {
public:
    AnalyticsClient(std::string name, std::vector<std::shared_ptr<AnalyticsSink>> sinks);

    void Start(const std::string& appKey, const std::string& channel);
    bool Started() const { return mStarted; }
    void LevelStarted(const std::string& level);
    void LevelFinished(const std::string& level);
    void LevelFailed(const std::string& level);
    void Event(const std::string& name, const std::string& value);
    void Event(const std::string& name, const std::map<std::string, std::string>& attributes);
    void DesignEvent(const std::string& id, double number);

    const std::string& Name() const { return mName; }

private:
    void Send(AnalyticsRecord record);

    std::string mName;
    std::vector<std::shared_ptr<AnalyticsSink>> mSinks;
    bool mStarted = false;
};

// Milliseconds since the epoch by the game's calendar clock.
std::int64_t AnalyticsNowMs();

}  // namespace engine
