#pragma once
// The title screen: the coin balance, play (the level list), endless mode, options, extra stars, a
// rewarded video, and the ad layer's quit dialog on back.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIDialog.h"

class UIHome : public UIDialog {
public:
    // The coin balance shown on this screen.
    engine::Ref<engine::Text> mCoin;

    void UpdateCoinsNum();
    void BeforeShow() override { UpdateCoinsNum(); }
    // The home screen animates out and the level list of the current pack opens.
    void ShowLevel();
    // Endless mode: the game mode becomes 0 and the endless play screen opens.
    void ShowEndless();
    void ShowOption();
    void AddStars();
    // On Android only: a rewarded video when one is ready, else the video-unavailable tip.
    void WatchAds();
    // With no pop-up open, back asks the ad layer for its quit dialog instead of closing the title.
    void BackKey() override;

    static void Describe(engine::ComponentType<UIHome>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UIHome::mCoin);
        t.Handler("ShowLevel", &UIHome::ShowLevel);
        t.Handler("ShowEndless", &UIHome::ShowEndless);
        t.Handler("ShowOption", &UIHome::ShowOption);
        t.Handler("AddStars", &UIHome::AddStars);
        t.Handler("WatchAds", &UIHome::WatchAds);
        t.Handler("BackKey", &UIHome::BackKey);
    }
};
