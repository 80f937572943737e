#pragma once
// The service layer's settings asset "QZSdk/Settings" (a JSON object). Missing members keep their
// defaults; a missing or broken asset leaves them all (one warning).
//
//   { "tallyoAppKey": "", "tallyoChannel": "", "adTestDevice": "", "isForceAdLocalConfig": false,
//     "remoteConfigUrl": "https://..." }
#include <string>

struct QZSdkSettings {
    static constexpr const char* kResource = "QZSdk/Settings";

    std::string tallyoAppKey;    // the first analytics back end's application key (a secret: never logged)
    std::string tallyoChannel;
    std::string adTestDevice;    // registered as test device with the first ad network
    bool isInfoLogEnable = true, isDebugLogEnable = true, isWarningLogEnable = true, isExceptionLogEnable = true;
    bool isForceAdLocalConfig = false;
    std::string remoteConfigUrl;  // the remote-settings table; empty: the packaged default only

    // False when the asset is missing or not a JSON object.
    bool Load();
    // The force flag, test device, analytics key (masked) and channel in one line.
    std::string LogInfo() const;
    // "abcd…(32)": enough to tell two keys apart in a log, not enough to use one.
    static std::string Mask(const std::string& secret);
};
