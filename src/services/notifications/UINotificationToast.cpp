/*
 * Shows queued notices one at a time on a strip under the canvas. Post finds or creates the toast,
 * queues the notice and starts Run if it is not already going. Run fills the strip, waits for the
 * time to pass or for Tapped to set mTapped, then hides it and takes the next notice.
 */
#include "services/notifications/UINotificationToast.h"

#include "engine/Log.h"
#include "engine/Template.h"

PELLORIA_COMPONENT(UINotificationToast);

void UINotificationToast::Post(engine::Node* canvas, const std::string& title, const std::string& text,
                               std::function<void()> clicked) {
    if (!canvas) return;
    auto* toast = canvas->GetComponentInChildren<UINotificationToast>(true);
    if (!toast) {
        std::string error;
        engine::Node* n = engine::Instantiate(kTemplate, canvas, &error);
        if (!n) {
            engine::LogWarning("notification toast: " + error);
            return;
        }
        toast = n->GetComponent<UINotificationToast>();
        if (!toast) return;
    }
    toast->node()->SetActive(true);
    toast->mQueue.push_back({title, text, std::move(clicked)});
    if (!toast->mRunning) toast->StartTask(toast->Run());
}

void UINotificationToast::Awake() {
    if (mStrip) mStrip->SetActive(false);
    // The listener holds a checked reference, so a click after the toast is gone does nothing.
    engine::Ref<UINotificationToast> self = this;
    if (mButton)
        mButton->onClick.AddListener([self] {
            if (self) self->Tapped();
        });
}

void UINotificationToast::Tapped() {
    // Each notice reacts to one tap; the flag is set before the callback and also ends the wait in
    // Run.
    if (mTapped) return;
    mTapped = true;
    if (mCurrentClicked) mCurrentClicked();
}

engine::Task UINotificationToast::Run() {
    mRunning = true;
    while (!mQueue.empty()) {
        Notice n = std::move(mQueue.front());
        mQueue.pop_front();
        if (mTitle) mTitle->SetText(n.title);
        if (mText) mText->SetText(n.text);
        mCurrentClicked = std::move(n.clicked);
        mTapped = false;
        if (mStrip) mStrip->SetActive(true);
        // About 80 steps of 0.05 seconds make up the 4 seconds, so a tap hides the strip within
        // roughly one step.
        for (float t = 0; t < kShownSeconds && !mTapped; t += 0.05f) co_await engine::WaitRealSeconds(0.05);
        if (mStrip) mStrip->SetActive(false);
        co_await engine::WaitRealSeconds(0.3);
    }
    mCurrentClicked = nullptr;
    // Nothing waits between the last empty check and here, so a later Post finds the flag cleared
    // and starts a new loop.
    mRunning = false;
}
