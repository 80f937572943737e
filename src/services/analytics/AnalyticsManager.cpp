#include "services/analytics/AnalyticsManager.h"

#include "engine/Log.h"

void AnalyticsManager::OnEvent(const std::string& name, const std::string& value) {
    sentEvents.emplace_back(name, value);
    engine::LogDebug("analytics event " + name + " = " + value);
}

void AnalyticsManager::OnEvent(const std::string& eventName, const std::string& key, const std::string& value) {
    sentKeyedEvents.push_back({eventName, key, value});
    engine::LogDebug("analytics event " + eventName + " : " + key + " = " + value);
}
