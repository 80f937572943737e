/*
 * Forwards levels and events to the client once it has started, and drops them before that. Init
 * reads the two static settings, so they must be filled before it runs; with an empty key it logs
 * an error and leaves the client unstarted.
 */
#include "services/analytics/TallyoAnalytics.h"

#include "engine/Log.h"

std::string TallyoAnalytics::TALLYO_APPKEY;
std::string TallyoAnalytics::TALLYO_CHANNELID;

void TallyoAnalytics::Init() {
    if (TALLYO_APPKEY.empty()) {
        engine::LogError(
            "tallyo start error!, TALLYO_APPKEY is null, please set TallyoAnalytics.TALLYO_APPKEY = 'xxx' first!");
        return;
    }
    if (mClient) mClient->Start(TALLYO_APPKEY, TALLYO_CHANNELID);
}

void TallyoAnalytics::StartLevel(const std::string& level) {
    if (Ready()) mClient->LevelStarted(level);
}
void TallyoAnalytics::FinishLevel(const std::string& level) {
    if (Ready()) mClient->LevelFinished(level);
}
void TallyoAnalytics::FailLevel(const std::string& level) {
    if (Ready()) mClient->LevelFailed(level);
}
void TallyoAnalytics::OnEvent(const std::string& key, const std::string& value) {
    if (Ready()) mClient->Event(key, value);
}
void TallyoAnalytics::OnEvent(const std::string& eventName, const std::string& key, const std::string& value) {
    // The single attribute travels as a one-entry key and value list.
    if (Ready()) mClient->Event(eventName, {{key, value}});
}
