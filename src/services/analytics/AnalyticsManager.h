#pragma once
// Analytics events as the game sends them.
//
// For now the events are kept in memory (and written to the debug log); the clients that deliver
// them come with the analytics layer.
#include <string>
#include <utility>
#include <vector>

#include "shell/Singleton.h"

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    void OnEvent(const std::string& name, const std::string& value);
    // An event with one attribute key -> value.
    void OnEvent(const std::string& eventName, const std::string& key, const std::string& value);

    // Every event sent this run, in order.
    std::vector<std::pair<std::string, std::string>> sentEvents;
    struct KeyedEvent {
        std::string eventName, key, value;
    };
    std::vector<KeyedEvent> sentKeyedEvents;
};
