/*
 * Reads the settings asset into the struct's members and renders a one-line summary for the log.
 * Load copies only members of the expected JSON type, so the values already in the struct act as
 * the defaults.
 */
#include "services/QZSdkSettings.h"

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "services/QZLog.h"

bool QZSdkSettings::Load() {
    auto text = engine::Res().LoadText(kResource, engine::LogErrors::No);
    if (!text) {
        QZLog::Warning("QZSdkSettings: no settings asset " + std::string(kResource));
        return false;
    }
    // With exceptions off, malformed text yields a discarded value, which is not an object either,
    // so the next test catches both bad syntax and a valid non-object such as [1].
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        QZLog::Warning("QZSdkSettings: " + std::string(kResource) + " is not a JSON object");
        return false;
    }
    auto str = [&](const char* name, std::string& out) {
        // A member of the wrong type is skipped silently: a number where text is expected leaves
        // out unchanged.
        if (auto it = j.find(name); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    auto flag = [&](const char* name, bool& out) {
        if (auto it = j.find(name); it != j.end() && it->is_boolean()) out = it->get<bool>();
    };
    str("tallyoAppKey", tallyoAppKey);
    str("tallyoChannel", tallyoChannel);
    str("adTestDevice", adTestDevice);
    str("remoteConfigUrl", remoteConfigUrl);
    flag("isInfoLogEnable", isInfoLogEnable);
    flag("isDebugLogEnable", isDebugLogEnable);
    flag("isWarningLogEnable", isWarningLogEnable);
    flag("isExceptionLogEnable", isExceptionLogEnable);
    flag("isForceAdLocalConfig", isForceAdLocalConfig);
    return true;
}

std::string QZSdkSettings::Mask(const std::string& secret) {
    if (secret.empty()) return "(none)";
    // Twelve characters show their first four and the length; eleven show only "…(11)", since four
    // would be too large a share of a short key.
    const size_t shown = secret.size() >= 12 ? 4 : 0;
    return secret.substr(0, shown) + "\xE2\x80\xA6(" + std::to_string(secret.size()) + ")";
}

std::string QZSdkSettings::LogInfo() const {
    return std::string("QZSdkSettings isForceAdLocalConfig: ") + (isForceAdLocalConfig ? "True" : "False") +
           ", adTestDevice: " + adTestDevice + ", tallyoAppKey: " + Mask(tallyoAppKey) +
           ", tallyoChannel: " + tallyoChannel;
}
