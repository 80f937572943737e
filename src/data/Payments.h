#pragma once
// The pay-and-grant changes of the player's records. Each is one commit of the preference store (see
// RecordBatch): after the game is killed at any moment the profile shows the state before or the state
// after, never coins without what they bought, and never a reward that can be collected again.
#include <functional>

namespace payments {

// A locked skin for `price` coins; it goes in use. False, and nothing changed, when the skin is not
// locked or the purse holds too few coins.
bool BuySkin(int themeId, int price);
// A free gift: its coins, and the wait for the next one started again.
void CollectFreeGift(int coins);
// A free gift doubled by a video: the drawn amount and its double (three times the draw in all), and the
// wait started again; nothing more is owed when its pop-up closes.
void CollectDoubledFreeGift(int drawn);
// Today counted as day `day` (1 to 7) of the login run, and that day's coins.
void CollectLoginReward(int day, int coins);
// `price` coins taken together with whatever `grant` saves (a continue's board, a prop's effect).
void PayFor(int price, const std::function<void()>& grant);

}  // namespace payments
