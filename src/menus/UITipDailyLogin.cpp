/*
 * Fills the seven day tiles from a list of states, pays today's coins and closes after the collect
 * button. SetStates has to run before the pop-up appears, because AfterShow finds the day to pay
 * in the stored states. The button itself pays nothing: it plays the sound, shows the burst and
 * starts the delayed close.
 */
#include "menus/UITipDailyLogin.h"

#include <string>

#include "data/DataLogin.h"
#include "data/DataUser.h"
#include "data/Payments.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

// ---- one day tile

void UILoginDayItem::SetState(int id, int state, int reward) {
    const std::string day = std::to_string(id);
    if (mCommonId) mCommonId->SetText(day);
    if (mGetId) mGetId->SetText(day);
    if (mCommon) mCommon->SetActive(state == Common);
    if (mGet) mGet->SetActive(state == Get);
    if (mGot) mGot->SetActive(state != Common && state != Get);
    if (mRewardCount) mRewardCount->SetText(std::to_string(reward));
    mState = state;
}

void UILoginDayItem::ChangeToGot() {
    if (mCommon) mCommon->SetActive(false);
    if (mGet) mGet->SetActive(false);
    if (mGot) mGot->SetActive(true);
    mState = Got;
}

// ---- the pop-up

void UITipDailyLogin::SetStates(const std::vector<int>& states) {
    mStates = states;
    for (size_t i = 0; i < mRewardCount.size(); ++i) {
        // A list shorter than seven leaves the remaining days as still to come.
        const int state = i < states.size() ? states[i] : UILoginDayItem::Common;
        if (i < mLoginDays.size() && mLoginDays[i]) mLoginDays[i]->SetState(int(i) + 1, state, mRewardCount[i]);
        if (state == UILoginDayItem::Get && mRewardCounttext)
            mRewardCounttext->SetText("+" + std::to_string(mRewardCount[i]));
    }
}

// The first day marked Get wins: states 2, 2, 1, 0, 0, 0, 0 give day 3, whose reward is 50.
int UITipDailyLogin::TodayDay() const {
    for (size_t i = 0; i < mStates.size() && i < mRewardCount.size(); ++i)
        if (mStates[i] == UILoginDayItem::Get) return int(i) + 1;
    return 0;
}

void UITipDailyLogin::AfterShow() {
    const int day = TodayDay();
    if (mPaid || day == 0) return;
    // Set before paying, so another AfterShow on this pop-up cannot pay again.
    mPaid = true;
    // The day counted and its coins land in one commit: never one without the other.
    payments::CollectLoginReward(day, mRewardCount[size_t(day - 1)]);
    // Counters on screen are refreshed only once the pop-up has closed, though the coins are paid
    // earlier.
    afterCloseCallback += [] {
        if (gUIControl) gUIControl->UpdateCoinsCount();
    };
}

void UITipDailyLogin::GetReward() {
    // Further presses during the two-second wait are ignored, so only one close is started.
    if (mCollecting) return;
    mCollecting = true;
    if (auto* s = Speaker::Instance()) s->PlayGetGift();
    if (mReward) mReward->SetActive(true);
    StartTask(CloseAfterReward());
}

engine::Task UITipDailyLogin::CloseAfterReward() {
    co_await engine::WaitSeconds(2.0);
    Close(true);
}

PELLORIA_COMPONENT(UILoginDayItem);
PELLORIA_COMPONENT(UITipDailyLogin);
