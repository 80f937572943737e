#include "services/ads/AdSdk.h"

AdBannerPosition AdSdk::BANNER_POSITION = AdBannerPosition::Bottom;

void AdSdk::ShowRewardedVideo(Callback<> callback) {
    // No adapter can show one yet (IsVideoReady is false): nothing happens.
}
