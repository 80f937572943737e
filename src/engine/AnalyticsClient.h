#pragma once
// Where the phone's analytics clients would deliver events. Here a client turns each call into one
// record and hands it to its delivery sinks: a JSON-lines file in the data folder, and (when a collector
// is configured) HTTP batches.
//
//     auto file = std::make_shared<engine::JsonLinesAnalyticsSink>(engine::DataFile("analytics/events.jsonl"));
//     engine::AnalyticsClient client("tallyo", {file});
//     client.LevelStarted("1");   // {"t":...,"client":"tallyo","kind":"level_start","name":"1","id":...,"seq":...,"ms":...}
//
// Every record carries an id a collector can drop repeats by: the install's id and a sequence number
// that grows over every client and run of the install, with the time in milliseconds ("t" stays as it
// always was, whole seconds written in milliseconds, for collectors that read only it).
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
    std::string id;                 // unique per install and record: install id + "-" + seq
    std::int64_t seq = 0;           // install-wide sequence number (0: not numbered)
    std::int64_t ms = 0;            // calendar time of the call in milliseconds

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

// The install-wide numbering of records: an install id made once and a counter that only grows, both
// kept in a small file. Numbers are reserved in blocks, so the file is written once per block rather
// than per record; a kill skips the rest of a block (gaps, never a number twice).
class AnalyticsSequence {
public:
    static constexpr std::int64_t kBlock = 256;
    explicit AnalyticsSequence(std::string path);
    std::int64_t Next();
    const std::string& InstallId() const { return mInstall; }
    // The sequence of the current data folder ("analytics/sequence.json"), opened again when the
    // data folder changes.
    static AnalyticsSequence& ForDataFolder();

private:
    bool Reserve();
    std::string mPath;
    std::string mInstall;
    std::int64_t mNext = 1;
    std::int64_t mReservedUpTo = 0;
};

// A random 128-bit id as 32 lowercase hex digits.
std::string RandomHexId();

// Sends records to a collector in batches (a JSON object {"events": [record, ...], "batch": id} by
// POST). Records wait in a queue file in the data folder until the collector has taken them, so events
// of a run without network are sent by a later run. A batch keeps its id and its records (remembered
// beside the queue) until the collector has answered it, so a batch the collector stored without
// answering, or stored just before the game was killed, comes again with the same id and records.
// Sending happens from Tick on the main thread and never waits.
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
    // The id of the batch waiting for the collector's answer (empty when none).
    const std::string& PendingBatchId() const { return mBatchId; }

private:
    void Load();
    void Rewrite() const;
    void Send();
    void SaveBatch() const;
    void DropBatch();

    std::string mPath;
    Options mOptions;
    std::string mUrl;
    std::vector<std::string> mQueue;  // one JSON record per entry, oldest first
    std::string mBatchId;             // the batch made of the first mBatchCount records
    std::size_t mBatchCount = 0;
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
