/*
 * Turns a tap on one of five toggles into a single rating. Each toggle's listener leads to
 * StarMark, while the close button and back key lead to IgnoreRate, which reports 0. Both paths
 * share mAnswered, so only the first answer counts.
 */
#include "menus/UITipRate.h"

#include <string>

#include "data/DataUser.h"
#include "engine/Log.h"
#include "menus/RateController.h"
#include "shell/SaveRecords.h"
#include "shell/UIControl.h"

void UITipRate::Init() {
    if (mStars.size() != 5) return;
    engine::Ref<UITipRate> self = this;
    void (UITipRate::*handlers[5])(bool) = {&UITipRate::StarOne, &UITipRate::StarTwo, &UITipRate::StarThree,
                                            &UITipRate::StarFour, &UITipRate::StarFive};
    for (size_t i = 0; i < 5; ++i) {
        // An empty slot is skipped, yet the other stars keep their own number because handlers are
        // matched by index.
        if (!mStars[i]) continue;
        auto handler = handlers[i];
        mStars[i]->onValueChanged.AddListener([self, handler](bool on) {
            if (self) (self.get()->*handler)(on);
        });
    }
    init = true;
}

void UITipRate::BeforeShow() {
    if (!init) Init();
    for (auto& star : mStars)
        if (star) star->SetIsOnWithoutNotify(false);
}

void UITipRate::StarMark(int n) {
    if (mAnswered) return;
    mAnswered = true;
    // The stars up to the one chosen light up while the pop-up closes.
    for (int i = 0; i < n && i < int(mStars.size()); ++i)
        if (mStars[size_t(i)]) mStars[size_t(i)]->SetIsOnWithoutNotify(true);
    engine::LogDebug("Starnum: " + std::to_string(n));
    {
        // The answer and its coins land in one commit.
        RecordBatch batch;
        if (auto* rate = RateController::Instance()) rate->Rate(n);
        if (auto* user = DataUser::Instance()) user->AddUserCoins(kRateCoins);
    }
    // Queued before Close, so the coin display refreshes once the pop-up is gone, after the batch
    // above has ended.
    afterCloseCallback += [] {
        if (gUIControl) gUIControl->UpdateCoinsCount();
    };
    Close(true);
}

void UITipRate::IgnoreRate() {
    if (mAnswered) return;
    mAnswered = true;
    if (auto* rate = RateController::Instance()) rate->Rate(0);
    Close(true);
}

void UITipRate::BackKey() {
    // With a child pop-up open, the key must not count as an answer of 0.
    if (!HasFloatSonDialog()) IgnoreRate();
}

PELLORIA_COMPONENT(UITipRate);
