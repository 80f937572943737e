#pragma once
// The loading screen: counts a percentage up to the game controller's start-up progress, one percent
// per physics step, and hands over at 100.
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/Callback.h"

class UILoadingScene : public engine::Component {
public:
    // Shows the percentage ("42%").
    engine::Ref<engine::Text> uiLoadingProgress;
    // Optional bar filled with the percentage.
    engine::Ref<engine::Image> uiLoadingBar;
    // The percentage shown.
    int mProgress = 0;

    const Callback<>& GetLoadingCompleteCallback() const { return mLoadingCompleteCallback; }
    void SetLoadingCompleteCallback(Callback<> cb) { mLoadingCompleteCallback = std::move(cb); }

    // Activates the screen and starts counting.
    void Loading();

    static void Describe(engine::ComponentType<UILoadingScene>& t) {
        t.Field("uiLoadingProgress", &UILoadingScene::uiLoadingProgress);
        t.Field("uiLoadingBar", &UILoadingScene::uiLoadingBar);
    }

private:
    engine::Task Progress();
    void ShowProgress();
    Callback<> mLoadingCompleteCallback;
    engine::TaskHandle mTask;
};
