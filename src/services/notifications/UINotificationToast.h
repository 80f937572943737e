#pragma once
// A due notice on the desktop, where there is no notification centre: a strip that slides in at the
// top of the screen for a few seconds, one notice after another. It is no pop-up, so it pauses nothing
// and blocks only the strip itself; a tap on it counts as opening the notification.
#include <deque>
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "engine/Text.h"

class UINotificationToast : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UINotificationToast";
    static constexpr float kShownSeconds = 4.0f;

    engine::Ref<engine::Text> mTitle, mText;
    engine::Ref<engine::Button> mButton;
    engine::Ref<engine::Node> mStrip;

    // Queues a notice on the toast under `canvas` (made on first use).
    static void Post(engine::Node* canvas, const std::string& title, const std::string& text,
                     std::function<void()> clicked);

    void Awake() override;
    size_t Waiting() const { return mQueue.size(); }

    static void Describe(engine::ComponentType<UINotificationToast>& t) {
        t.Field("mTitle", &UINotificationToast::mTitle);
        t.Field("mText", &UINotificationToast::mText);
        t.Field("mButton", &UINotificationToast::mButton);
        t.Field("mStrip", &UINotificationToast::mStrip);
    }

private:
    struct Notice {
        std::string title, text;
        std::function<void()> clicked;
    };
    engine::Task Run();
    void Tapped();

    std::deque<Notice> mQueue;
    std::function<void()> mCurrentClicked;
    bool mRunning = false;
    bool mTapped = false;
};
