#pragma once
// The free-gift pop-up: a closed box that opens on a tap and counts in the drawn amount (20 to 50
// coins), then offers one video that doubles it. The amount shown is paid when the pop-up closes,
// whether or not the box was opened, and the level list's gift timer starts four hours again; a doubled
// gift is paid in full (three times the draw) when its video ends.
#include <array>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "play/pieces/TextScore.h"
#include "shell/UIFloatDialog.h"

class UIFreeGift : public UIFloatDialog {
public:
    // The seven equally likely draws: 30 comes up four times in seven.
    static constexpr std::array<int, 7> kAmounts = {20, 30, 30, 30, 30, 40, 50};

    engine::Ref<TextScore> mTextScore;
    engine::Ref<engine::Node> mStart, mWatchAds, mLockWatchAds, mOk, mOpen, mClose;
    int coinNum = 0;
    // The box may be opened.
    bool mDialogButtonClickReady = false;

    void BeforeShow() override;
    // The box button, once per pop-up.
    void Open();
    // The watch-video button (phone platform only): pays the amount at once and doubles what closing pays.
    void WatchVideo();
    bool VideoWatched() const { return mVideoWatched; }

    static void Describe(engine::ComponentType<UIFreeGift>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mTextScore", &UIFreeGift::mTextScore);
        t.Field("mStart", &UIFreeGift::mStart);
        t.Field("mWatchAds", &UIFreeGift::mWatchAds);
        t.Field("mLockWatchAds", &UIFreeGift::mLockWatchAds);
        t.Field("mOk", &UIFreeGift::mOk);
        t.Field("mOpen", &UIFreeGift::mOpen);
        t.Field("mClose", &UIFreeGift::mClose);
        t.Handler("Open", &UIFreeGift::Open);
        t.Handler("WatchVideo", &UIFreeGift::WatchVideo);
    }

private:
    void VideoFinished();
    bool mVideoWatched = false;
    bool mPaid = false;
};
