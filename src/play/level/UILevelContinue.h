#pragma once
// The continue offer after a brick has reached the dead line: five seconds to watch a video and play
// on; when the time runs out the lose dialog follows. The count-down holds while a pop-up of its own
// (the video or no-video tip) is open.
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIFloatDialog.h"

class UILevelContinue : public UIFloatDialog {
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
    // Phone only: a ready video continues the level once watched; without one the no-video tip opens.
    void WatchVideo();
    void SignInFloatSonDialog(QZView* floatson) override;
    void SignOutFloatSonDialog(QZView* floatson) override;
    // The offer stays up on the back key.
    void BackKeyCheck() override {}

    static void Describe(engine::ComponentType<UILevelContinue>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mCountDownTime", &UILevelContinue::mCountDownTime);
        t.Field("mRingImage", &UILevelContinue::mRingImage);
        t.Handler("WatchVideo", &UILevelContinue::WatchVideo);
    }

private:
    engine::Task CountDownTime();
    void ShowSeconds();
    // Leaves once: the count-down's end and a watched video cannot both close the offer.
    bool mLeaving = false;
};
