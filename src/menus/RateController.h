#pragma once
// When to ask for a store rating, and what an answer does. The prompt comes on every "rate_pop"-th
// asking (a win, an endless loss) until the player has answered it once, in any way.
//
//   RateController::OfferAfterResult();   // a result dialog that has just appeared
#include <functional>

#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct RateCtrlSaveDate {
    int askedRateTime = 0;
    bool isRated = false;
    static void DescribeRecord(RecordFields<RateCtrlSaveDate>& r) {
        r.Field("askedRateTime", &RateCtrlSaveDate::askedRateTime);
        r.Field("isRated", &RateCtrlSaveDate::isRated);
    }
};

class RateController : public Singleton<RateController> {
public:
    static constexpr const char* SaveName = "RateCtrlSaveDate";

    void Awake() override;

    // The prompt rule; counts one asking while the player has not rated.
    bool IsShowRate();
    static bool IsRatePass(int star) { return star > 3; }
    // Any answer marks the player as rated; four or five stars also open the store page.
    void Rate(int star);
    void SetRated(bool rated);
    // The store page of this app (the phone platforms only).
    void ShowRate(const std::string& appId);
    bool rated() const { return mData.isRated; }
    const RateCtrlSaveDate& Record() const { return mData; }

    // Asks the prompt rule and, when it says so, opens the rating pop-up.
    static void OfferAfterResult();

    // The "rate_pop" option of the ad configuration's "app_opts" group (0 when absent).
    static int RatePop();
    // A test can give the option from elsewhere; empty: the ad configuration's.
    static void SetRatePopSource(std::function<int()> source);

private:
    void Save();
    RateCtrlSaveDate mData;
};
