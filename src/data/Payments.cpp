/*
 * Changes several player records as one commit by holding a RecordBatch open over them. Whatever
 * can refuse a purchase is tested before the batch opens, and the batch lasts to the end of each
 * function.
 */
#include "data/Payments.h"

#include "data/DataLogin.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "data/Saturating.h"
#include "shell/SaveRecords.h"

namespace payments {

bool BuySkin(int themeId, int price) {
    auto* themes = DataTheme::Instance();
    auto* user = DataUser::Instance();
    if (!themes || !user || themes->GetDataThemeState(themeId) != DataTheme::Locked) return false;
    if (user->GetUserData().coins < price) return false;
    RecordBatch batch;
    user->ReduceUserCoins(price);
    themes->SetDataTheme(themeId, DataTheme::InUse);
    return true;
}

void CollectFreeGift(int coins) {
    auto* user = DataUser::Instance();
    if (!user) return;
    RecordBatch batch;
    user->AddUserCoins(coins);
    user->ResetTimeGetGift();
}

// A draw of 7 pays 7 + (7 + 7) = 21; a huge draw stops at INT_MAX.
void CollectDoubledFreeGift(int drawn) { CollectFreeGift(SaturatingAdd(drawn, SaturatingAdd(drawn, drawn))); }

void CollectLoginReward(int day, int coins) {
    auto* login = DataLogin::Instance();
    auto* user = DataUser::Instance();
    RecordBatch batch;
    if (login) login->CountLoginDay(day);
    if (user) user->AddUserCoins(coins);
}

void PayFor(int price, const std::function<void()>& grant) {
    RecordBatch batch;
    if (auto* user = DataUser::Instance()) user->ReduceUserCoins(price);
    // Runs while the batch is still open, so what it saves joins the price in one commit.
    if (grant) grant();
}

}  // namespace payments
