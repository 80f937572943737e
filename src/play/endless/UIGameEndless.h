#pragma once
// The endless play screen.
//
// For now it carries what start-up and the game controller use: InitWidgets (the framework's: the
// view starts hidden) and the coin balance.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "play/PlayContract.h"
#include "shell/UIDialog.h"

class UIGameEndless : public UIDialog, public GameScreen {
public:
    // The coin balance shown on this screen.
    engine::Ref<engine::Text> mCoin;

    void UpdateCoinsNum() override;
    PlayBoard* GetBoard() const override { return nullptr; }
    void AddBallForNextShot() override {}
    void BrickBroken(NewBrick&) override {}
    void CreateFakerBall(NewBall*) override {}
    void SetFinishedGame() override {}
    void GameRetry() override {}
    void GameBackHome(bool) override {}
    QZView* QuitView() const override { return nullptr; }
    void ShowDragGuide() override {}
    nlohmann::json StateAnswer() const override { return {}; }
    // The play screen answers the back key itself (the pause pop-up), not by closing.
    void BackKeyCheck() override {}

    static void Describe(engine::ComponentType<UIGameEndless>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UIGameEndless::mCoin);
    }
};
