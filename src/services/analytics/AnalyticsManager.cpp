#include "services/analytics/AnalyticsManager.h"

#include "engine/Log.h"

void AnalyticsManager::OnEvent(const std::string& name, const std::string& value) {
    sentEvents.emplace_back(name, value);
    engine::LogDebug("analytics event " + name + " = " + value);
}
