/*
 * Looks up the current platform's keys in the settings asset, starts the client with them and
 * turns plain events into design events. Init must run first, as OnEvent drops events until then.
 */
#include "services/analytics/MetricsAnalytics.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

void MetricsAnalytics::Init() {
    const std::string platform = engine::Platform::ProfileName(engine::Platform::Profile());
    std::string gameKey, secretKey;
    bool known = false;
    if (auto text = engine::Res().LoadText(kSettingsAsset, engine::LogErrors::No)) {
        // With exceptions off, malformed text gives a discarded value, which is no object and so
        // ends up as "no keys".
        nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object() && j.contains("platforms") && j["platforms"].is_object() && j["platforms"].contains(platform)) {
            const auto& p = j["platforms"][platform];
            if (p.is_object() && p.value("gameKey", nlohmann::json()).is_string() &&
                p.value("secretKey", nlohmann::json()).is_string()) {
                gameKey = p["gameKey"].get<std::string>();
                secretKey = p["secretKey"].get<std::string>();
                known = true;
            }
        }
    }
    // Set before the key check, so events still go to the client when the keys are absent.
    mInitialised = true;
    if (!known) {
        engine::LogWarning("metrics analytics: no keys for platform " + platform + "; sending without keys");
        return;
    }
    // The keys go to the client only; they are never logged.
    mHasKeys = true;
    if (mClient) mClient->Start(gameKey, platform);
}

void MetricsAnalytics::OnEvent(const std::string& key, const std::string& value) {
    if (!mInitialised || !mClient) return;
    // Only the key is sent: OnEvent("Notification", "OnNotificationClicked") becomes the design
    // event "Notification" with 1.
    mClient->DesignEvent(key, 1);
}
