/*
 * Passes level marks, events and pause changes on to a list of back ends, skipping null entries.
 * InitForGame builds the sinks, gives both back ends clients over them and keeps the batch sink,
 * which SetCollectorUrl and Update then use. Level and event calls write a debug line, add to this
 * run's record and then go to the back ends, so the record fills even while the list is empty.
 */
#include "services/analytics/AnalyticsManager.h"

#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/analytics/MetricsAnalytics.h"
#include "services/analytics/TallyoAnalytics.h"

namespace {
void Debug(const std::string& line) { engine::LogDebug(std::string("[") + AnalyticsManager::Tag + "] " + line); }
}  // namespace

void AnalyticsManager::Init(std::vector<std::shared_ptr<AnalyticsAbstract>> items) {
    // The list is replaced before the other Init runs, so that one initialises the new back ends
    // and not the old.
    analyticsList = std::move(items);
    Init();
}

void AnalyticsManager::Init() {
    for (auto& a : analyticsList)
        if (a) a->Init();
}

std::vector<std::shared_ptr<AnalyticsAbstract>> AnalyticsManager::DefaultBackends(
    const std::vector<std::shared_ptr<engine::AnalyticsSink>>& sinks) {
    // Each back end has its own named client, but both clients get the same sinks, so their events
    // end up together.
    return {std::make_shared<TallyoAnalytics>(std::make_shared<engine::AnalyticsClient>("tallyo", sinks)),
            std::make_shared<MetricsAnalytics>(std::make_shared<engine::AnalyticsClient>("metrics", sinks))};
}

void AnalyticsManager::InitForGame() {
    auto file = std::make_shared<engine::JsonLinesAnalyticsSink>(engine::DataFile(kEventsFile));
    // The batch sink is kept as well as handed on, since it later needs the collector address and
    // regular ticks.
    mBatch = std::make_shared<engine::BatchAnalyticsSink>(engine::DataFile(kQueueFile));
    Init(DefaultBackends({file, mBatch}));
}

void AnalyticsManager::SetCollectorUrl(const std::string& url) {
    // Call this after InitForGame: with no batch sink yet, the address is dropped, not remembered.
    if (mBatch) mBatch->SetCollectorUrl(url);
}

void AnalyticsManager::Update() {
    if (mBatch) mBatch->Tick(engine::E().UnscaledTime());
}

void AnalyticsManager::StartLevel(const std::string& level) {
    Debug("StartLevel : " + level);
    sentLevelEvents.push_back({"start", level});
    for (auto& a : analyticsList)
        if (a) a->StartLevel(level);
}

void AnalyticsManager::FinishLevel(const std::string& level) {
    Debug("FinishLevel : " + level);
    sentLevelEvents.push_back({"finish", level});
    for (auto& a : analyticsList)
        if (a) a->FinishLevel(level);
}

void AnalyticsManager::FailLevel(const std::string& level) {
    Debug("FailLevel : " + level);
    sentLevelEvents.push_back({"fail", level});
    for (auto& a : analyticsList)
        if (a) a->FailLevel(level);
}

// MetricsAnalytics overrides this form but not the keyed one or the level calls, so with the
// default back ends those go out through TallyoAnalytics alone.
void AnalyticsManager::OnEvent(const std::string& name, const std::string& value) {
    Debug("OnEvent key : " + name + " ,value : " + value);
    sentEvents.emplace_back(name, value);
    for (auto& a : analyticsList)
        if (a) a->OnEvent(name, value);
}

void AnalyticsManager::OnEvent(const std::string& eventName, const std::string& key, const std::string& value) {
    Debug("OnEvent eventName : " + eventName + " ,key : " + key + " ,value : " + value);
    sentKeyedEvents.push_back({eventName, key, value});
    for (auto& a : analyticsList)
        if (a) a->OnEvent(eventName, key, value);
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    for (auto& a : analyticsList) {
        if (!a) continue;
        if (paused) a->OnPause();
        else a->OnResume();
    }
}
