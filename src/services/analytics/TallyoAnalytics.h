#pragma once
// The back end of the first analytics client: levels, events with a value or with one attribute.
#include <memory>
#include <string>

#include "engine/AnalyticsClient.h"
#include "services/analytics/AnalyticsAbstract.h"

class TallyoAnalytics : public AnalyticsAbstract {
public:
    // Filled from the service settings at start-up; the client stays unstarted while the key is empty.
    static std::string TALLYO_APPKEY;
    static std::string TALLYO_CHANNELID;

    explicit TallyoAnalytics(std::shared_ptr<engine::AnalyticsClient> client) : mClient(std::move(client)) {}

    void Init() override;
    void StartLevel(const std::string& level) override;
    void FinishLevel(const std::string& level) override;
    void FailLevel(const std::string& level) override;
    void OnEvent(const std::string& key, const std::string& value) override;
    void OnEvent(const std::string& eventName, const std::string& key, const std::string& value) override;

private:
    bool Ready() const { return mClient && mClient->Started(); }
    std::shared_ptr<engine::AnalyticsClient> mClient;
};
