#pragma once
// The continue offer after a brick has reached the dead line, in either mode: five seconds on a ring
// to watch a video and play on; when the time runs out the mode's lose dialog follows. The count-down
// holds while a pop-up of its own (the video or no-video tip) is open. The back key leaves it up.
#include <string>

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"

class UIContinueOffer : public UIFloatDialog {
public:
    static constexpr int kSeconds = 5;
    // Physics steps of the count-down (50 per second) and the pause before it starts.
    static constexpr int kSteps = 250;
    static constexpr float kStartDelay = 0.5f;

    engine::Ref<engine::Text> mCountDownTime;
    // Its fill shows the time left.
    engine::Ref<engine::Image> mRingImage;
    int mSeconds = kSeconds;
    engine::TaskHandle mCountDownTimeCoroutine;
    bool mPauseCountDownTime = false;

    void BeforeShow() override;
    void AfterShow() override;
    // Phone only: a ready video continues the game once watched; without one the no-video tip opens.
    void WatchVideo();
    void SignInFloatSonDialog(QZView* floatson) override;
    void SignOutFloatSonDialog(QZView* floatson) override;
    void BackKeyCheck() override {}

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mCountDownTime", &UIContinueOffer::mCountDownTime);
        t.Field("mRingImage", &UIContinueOffer::mRingImage);
        t.Handler("WatchVideo", &UIContinueOffer::WatchVideo);
    }

protected:
    // The analytics event of the video button ("true" watched, "false" none ready).
    virtual std::string WatchVideoEvent() const = 0;
    // The play screen goes on after a watched video.
    virtual void ContinuePlay() = 0;
    // What opens the lose dialog when the time has run out (run after this one has closed).
    virtual Callback<> LoseOpener() const = 0;

private:
    engine::Task CountDownTime();
    void ShowSeconds();
    // Leaves once: the count-down's end and a watched video cannot both close the offer.
    bool mLeaving = false;
};
