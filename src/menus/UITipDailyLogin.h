#pragma once
// The seven-day login pop-up: seven day tiles (earlier days collected, today's reward, days ahead),
// today's amount, and a collect button. Today's coins are paid as soon as the pop-up has appeared, and
// only then is the day counted, so a start that never showed the pop-up keeps the day's reward.
#include <array>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIFloatDialog.h"

// One day tile: three looks (a day ahead, today's, collected), the day number and the amount.
class UILoginDayItem : public engine::Component {
public:
    enum State : int { Common = 0, Get = 1, Got = 2 };
    engine::Ref<engine::Node> mCommon, mGot, mGet;
    engine::Ref<engine::Text> mCommonId, mGetId, mRewardCount;
    int mState = Common;

    // Any state other than 0 and 1 shows as collected.
    void SetState(int id, int state, int reward);
    void ChangeToGot();

    static void Describe(engine::ComponentType<UILoginDayItem>& t) {
        t.Field("mCommon", &UILoginDayItem::mCommon);
        t.Field("mGot", &UILoginDayItem::mGot);
        t.Field("mGet", &UILoginDayItem::mGet);
        t.Field("mCommonId", &UILoginDayItem::mCommonId);
        t.Field("mGetId", &UILoginDayItem::mGetId);
        t.Field("mRewardCount", &UILoginDayItem::mRewardCount);
    }
};

class UITipDailyLogin : public UIFloatDialog {
public:
    // Coins of days 1 to 7.
    static constexpr std::array<int, 7> mRewardCount = {25, 50, 50, 75, 100, 100, 200};

    engine::Ref<engine::Text> mRewardCounttext;
    // The reward burst, hidden until the collect button is pressed.
    engine::Ref<engine::Node> mReward;
    // Day 1 first.
    std::vector<engine::Ref<UILoginDayItem>> mLoginDays;
    // One per day, day 1 first: 2 collected earlier in the run, 1 today, 0 still to come.
    std::vector<int> mStates;

    void SetStates(const std::vector<int>& states);
    // Pays today's reward (once) and counts the day.
    void AfterShow() override;
    // The collect button: the gift sound, the burst, and the pop-up closes two seconds later.
    void GetReward();
    // Stays open on the back key: the reward is collected with its button.
    void BackKeyCheck() override {}

    // Today's day number (1 to 7) in the states, or 0.
    int TodayDay() const;
    bool Paid() const { return mPaid; }

    static void Describe(engine::ComponentType<UITipDailyLogin>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mRewardCounttext", &UITipDailyLogin::mRewardCounttext);
        t.Field("mReward", &UITipDailyLogin::mReward);
        t.Field("mLoginDays", &UITipDailyLogin::mLoginDays);
        t.Handler("GetReward", &UITipDailyLogin::GetReward);
    }

private:
    engine::Task CloseAfterReward();
    bool mPaid = false;
    bool mCollecting = false;
};
