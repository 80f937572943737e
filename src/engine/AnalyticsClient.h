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
    std::int64_t timeMs = 0;        // wall-clock time of the call, ms since the epoch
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

// Milliseconds since the epoch by the wall clock.
std::int64_t AnalyticsNowMs();

}  // namespace engine
