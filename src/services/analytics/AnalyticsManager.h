#pragma once
// Fans every analytics call out to the back ends, in order. The start-up wiring sets the back ends
// once; until then calls only reach the debug log and the record of this run's events.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/AnalyticsClient.h"
#include "services/analytics/AnalyticsAbstract.h"
#include "shell/Singleton.h"

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    static constexpr const char* Tag = "qz.analytics";
    // The local events file inside the data folder.
    static constexpr const char* kEventsFile = "analytics/events.jsonl";
    // Events waiting for the collector.
    static constexpr const char* kQueueFile = "analytics/queue.jsonl";

    std::vector<std::shared_ptr<AnalyticsAbstract>> analyticsList;

    // Replaces the back ends when `items` is given, then initialises each in order.
    void Init(std::vector<std::shared_ptr<AnalyticsAbstract>> items);
    void Init();
    // The game's two back ends over clients that deliver to `sinks` (the events file and, when a
    // collector is configured, the batch uploader).
    static std::vector<std::shared_ptr<AnalyticsAbstract>> DefaultBackends(
        const std::vector<std::shared_ptr<engine::AnalyticsSink>>& sinks);

    // Start-up: delivery to the events file and the batch uploader, the two back ends, then Init.
    void InitForGame();
    // The collector the batches go to (from the configuration); empty keeps them queued.
    void SetCollectorUrl(const std::string& url);
    engine::BatchAnalyticsSink* BatchSink() const { return mBatch.get(); }
    void Update() override;

    void StartLevel(const std::string& level);
    void FinishLevel(const std::string& level);
    void FailLevel(const std::string& level);
    void OnEvent(const std::string& name, const std::string& value);
    // An event with one attribute key -> value.
    void OnEvent(const std::string& eventName, const std::string& key, const std::string& value);
    // The app went to (true) or came back from (false) the background.
    void OnApplicationPause(bool paused);

    // Every call of this run, in order (what the tests look at).
    std::vector<std::pair<std::string, std::string>> sentEvents;
    struct KeyedEvent {
        std::string eventName, key, value;
    };
    std::vector<KeyedEvent> sentKeyedEvents;
    struct LevelEvent {
        std::string kind, level;  // "start", "finish", "fail"
    };
    std::vector<LevelEvent> sentLevelEvents;

private:
    std::shared_ptr<engine::BatchAnalyticsSink> mBatch;
};
