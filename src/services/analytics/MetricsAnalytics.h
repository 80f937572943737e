#pragma once
// The back end of the second analytics client: only design events, one per plain event, numbered 1.
// Its keys come from its own settings asset, per platform.
#include <memory>
#include <string>

#include "engine/AnalyticsClient.h"
#include "services/analytics/AnalyticsAbstract.h"

class MetricsAnalytics : public AnalyticsAbstract {
public:
    // The client's settings: {"platforms": {"android": {"gameKey": "...", "secretKey": "..."}, ...}}.
    static constexpr const char* kSettingsAsset = "QZSdk/MetricsSettings";

    explicit MetricsAnalytics(std::shared_ptr<engine::AnalyticsClient> client) : mClient(std::move(client)) {}

    void Init() override;
    void OnEvent(const std::string& key, const std::string& value) override;

    bool Initialised() const { return mInitialised; }
    bool HasKeys() const { return mHasKeys; }

private:
    std::shared_ptr<engine::AnalyticsClient> mClient;
    bool mInitialised = false;
    bool mHasKeys = false;
};
