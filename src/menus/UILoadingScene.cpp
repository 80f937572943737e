/*
 * Moves the shown percentage towards gUIControl's mLoadingProgress by at most one per physics
 * step, so a jump from 20 to 60 takes 40 steps to appear. At 100 it runs the completion callback
 * and hides the screen.
 */
#include "menus/UILoadingScene.h"

#include <string>

#include "shell/UIControl.h"

void UILoadingScene::Loading() {
    node()->SetActive(true);
    StopTask(mTask);
    ShowProgress();
    mTask = StartTask(Progress());
}

void UILoadingScene::ShowProgress() {
    if (uiLoadingProgress) uiLoadingProgress->SetText(std::to_string(mProgress) + "%");
    if (uiLoadingBar) uiLoadingBar->SetFillAmount(float(mProgress) / 100.0f);
}

engine::Task UILoadingScene::Progress() {
    while (true) {
        if (mProgress >= 100) {
            // Called through a copy, so the callback may replace the member while it runs. The
            // screen stays up for one more frame to cover the change.
            Callback<> done = mLoadingCompleteCallback;
            done();
            co_await engine::NextFrame();
            node()->SetActive(false);
            co_return;
        }
        const int target = gUIControl ? gUIControl->mLoadingProgress : 0;
        if (mProgress < target) ++mProgress;
        ShowProgress();
        co_await engine::NextPhysicsStep();
    }
}

PELLORIA_COMPONENT(UILoadingScene);
