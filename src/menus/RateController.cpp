/*
 * Decides from a saved count of askings and a saved rated flag when a result leads to the rating
 * pop-up. Awake loads and repairs the record, and each later change is saved at once.
 * OfferAfterResult goes through IsShowRate, which counts the asking before testing it against
 * RatePop; Rate sets the flag that ends the counting and the prompts.
 */
#include "menus/RateController.h"

#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "services/ads/AdConfig.h"
#include "shell/QZPlayerPrefs.h"
#include "shell/UIControl.h"

#ifndef PELLORIA_IOS_REVIEW_URL
// The other phone platform's write-a-review page; the app id is appended.
#define PELLORIA_IOS_REVIEW_URL "https://apps.apple.com/app/id"
#endif

namespace {
// Returned by reference, so SetRatePopSource and RatePop share one function object, built on first
// use.
std::function<int()>& RatePopSource() {
    static std::function<int()> source;
    return source;
}
}  // namespace

void RateController::Awake() {
    mData = QZPlayerPrefs::Load<RateCtrlSaveDate>(SaveName).value_or(RateCtrlSaveDate{});
    if (mData.askedRateTime < 0) {
        engine::LogWarning("RateCtrlSaveDate: a negative asking count repaired to 0");
        mData.askedRateTime = 0;
    }
    Save();
}

void RateController::Save() { QZPlayerPrefs::Save(SaveName, mData); }

int RateController::RatePop() {
    if (RatePopSource()) return RatePopSource()();
    auto* config = AdConfig::Instance();
    return config ? config->RatePop() : 0;
}

void RateController::SetRatePopSource(std::function<int()> source) { RatePopSource() = std::move(source); }

bool RateController::IsShowRate() {
    if (mData.isRated) {
        engine::LogDebug("RateController not allow to rate or already rated!");
        return false;
    }
    // A count at its limit starts again rather than wrapping below zero.
    mData.askedRateTime = mData.askedRateTime == INT32_MAX ? 1 : mData.askedRateTime + 1;
    Save();
    const int every = RatePop();
    // With an option of 3, askings 3, 6 and 9 give true. The test for above zero comes first
    // because a remainder by 0 is undefined; at 0 the prompt stays off while the count still
    // rises.
    return every > 0 && mData.askedRateTime % every == 0;
}

void RateController::Rate(int star) {
    // Saved before the store page opens, so the answer is already recorded when the player leaves
    // the game.
    SetRated(true);
    if (IsRatePass(star)) ShowRate("");
    engine::LogDebug("RateController Rate star = " + std::to_string(star));
}

void RateController::SetRated(bool rated) {
    mData.isRated = rated;
    Save();
}

void RateController::ShowRate(const std::string& appId) {
    // A browser has no store app to send the player to: as on the desktop, nothing opens.
    if (!engine::Platform::StoreAppAvailable()) return;
    if (engine::Platform::IsAndroid())
        engine::Platform::OpenURL("market://details?id=" + engine::Platform::PackageIdentifier());
    else if (engine::Platform::IsIos())
        engine::Platform::OpenURL(std::string(PELLORIA_IOS_REVIEW_URL) + appId + "?action=write-review");
}

void RateController::OfferAfterResult() {
    auto* rate = Instance();
    if (rate && rate->IsShowRate() && gUIControl) gUIControl->ShowRate();
}
