#include "menus/FreeGift.h"

#include <cstdio>

#include "data/DataUser.h"
#include "shell/UIControl.h"

std::string FreeGift::FormatTime(int seconds) {
    if (seconds < 0) seconds = 0;
    const int hours = (seconds / 3600) % 24;
    const int minutes = (seconds / 60) % 60;
    const int secs = seconds % 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, secs);
    return buf;
}

void FreeGift::ShowReady() {
    if (mTimeText) mTimeText->SetText("GET");
    if (mLock) mLock->SetActive(false);
    if (mUnlockAnim) {
        mUnlockAnim->node()->SetActive(true);
        mUnlockAnim->Restart();
    }
}

void FreeGift::StartShowTime() {
    auto* user = DataUser::Instance();
    if (!user) return;
    const int remaining = user->GetTimeGetGift(DataUser::GiftClockNow());
    // A second count-down would take two seconds off every second.
    StopTask(mTimeCoroutine);
    if (remaining <= 0) {
        ShowReady();
        return;
    }
    if (mLock) mLock->SetActive(true);
    if (mUnlockAnim) mUnlockAnim->node()->SetActive(false);
    mTimeCoroutine = StartTask(CountDown(remaining));
}

engine::Task FreeGift::CountDown(int remaining) {
    while (true) {
        // The count shown runs one second ahead of the profile, as the first step takes a second off at
        // once. Only the profile counts time, from the calendar clock: about a second a step, more when
        // the game was in the background or the clock jumped ahead, nothing while the clock is behind
        // the last check. The count shown is never stored, so no second is taken off twice.
        if (auto* user = DataUser::Instance())
            remaining = user->GetTimeGetGift(DataUser::GiftClockNow()) - 1;
        else
            remaining -= 1;
        if (remaining < 1) {
            ShowReady();
            co_await engine::NextPhysicsStep();
            co_return;
        }
        if (mTimeText) mTimeText->SetText(FormatTime(remaining));
        co_await engine::WaitSeconds(1.0);
    }
}

void FreeGift::StopShowTime() { StopTask(mTimeCoroutine); }

void FreeGift::RestartShowTime() {
    if (auto* user = DataUser::Instance()) user->ResetTimeGetGift();
    StopTask(mTimeCoroutine);
    StartShowTime();
}

void FreeGift::ShowTimeAgain() {
    StopTask(mTimeCoroutine);
    StartShowTime();
}

void FreeGift::ShowFreeGift() {
    if (gUIControl) gUIControl->ShowFreeGift();
}

PELLORIA_COMPONENT(FreeGift);
