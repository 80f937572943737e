#pragma once
// The free-gift widget of the level list: a count-down to the next gift while it runs, "GET" and a
// looping glow once the gift is ready; its button asks the game controller for the gift pop-up.
// The lock look covers the button while the count-down runs (the layout puts it over the button).
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"

class FreeGift : public engine::Component {
public:
    engine::Ref<engine::Text> mTimeText;
    // Shown while counting down.
    engine::Ref<engine::Node> mLock;
    // Loops while the gift is ready.
    engine::Ref<engine::TweenAnimation> mUnlockAnim;
    engine::TaskHandle mTimeCoroutine;

    // Before the level list shows: reads the remaining time and counts down from it, or shows "GET".
    void StartShowTime();
    // After the level list has closed.
    void StopShowTime();
    // After a gift has been collected: four hours again.
    void RestartShowTime();
    // The count-down read again from the profile (a gift paid through payments::CollectFreeGift has
    // restarted the wait already).
    void ShowTimeAgain();
    // The widget's button.
    void ShowFreeGift();

    // "HH:MM:SS" of a duration in seconds (the hours part of the duration, as 04:00:00 for four hours).
    static std::string FormatTime(int seconds);

    static void Describe(engine::ComponentType<FreeGift>& t) {
        t.Field("mTimeText", &FreeGift::mTimeText);
        t.Field("mLock", &FreeGift::mLock);
        t.Field("mUnlockAnim", &FreeGift::mUnlockAnim);
        t.Handler("ShowFreeGift", &FreeGift::ShowFreeGift);
    }

private:
    engine::Task CountDown(int remaining);
    void ShowReady();
};
