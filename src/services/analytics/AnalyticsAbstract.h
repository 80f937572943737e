#pragma once
// One analytics back end: each wraps one analytics client of the platform. Every call does nothing here.
#include <string>

class AnalyticsAbstract {
public:
    virtual ~AnalyticsAbstract() = default;
    virtual void Init() {}
    virtual void StartLevel(const std::string& level) {}
    virtual void FinishLevel(const std::string& level) {}
    virtual void FailLevel(const std::string& level) {}
    virtual void OnEvent(const std::string& key, const std::string& value) {}
    virtual void OnEvent(const std::string& eventName, const std::string& key, const std::string& value) {}
    virtual void OnResume() {}
    virtual void OnPause() {}
};
