#pragma once
// What the level play screen and the endless play screen share: the shooter pauses while any pop-up is
// open over the screen and goes on when the last one closes (unless the game is being left), the guide
// on the very first game, the back key into the pause pop-up, the buttons of the bottom bar, the banners
// that come in and leave, the loss that waits before its pop-up, the continue that clears the floors of
// the loss, giving up, and the automation state both modes answer. Each screen adds its board, its
// shooter, its score, its props and what a win, a loss or leaving means in its mode.
#include <nlohmann/json.hpp>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/PlayContract.h"
#include "shell/UIDialog.h"

class UIBoardBase;
class UIShooterBase;

class UIGameBase : public UIDialog, public GameScreen {
public:
    // Seconds between the report of a result and its pop-up.
    static constexpr float kResultDelay = 0.5f;
    // A banner stays this long before it leaves.
    static constexpr float kBannerSeconds = 1.5f;

    // ---- scene references
    engine::Ref<engine::Node> mDragGuide0;
    engine::Ref<engine::Text> mScore, mCoin;
    engine::Ref<engine::TweenAnimation> mFallDownBallsButtonAnimation;

    // ---- state
    int mCurrentBallsNum = 0;
    int gameOverFloorIndex = -1;
    int mCurrentScore = 0;
    bool mGameOver = false;
    bool mFinishedGame = false;

    void Awake() override;

    // ---- dialog framework
    // The guide opens over the very first game.
    void AfterShow() override;
    void SignInFloatSonDialog(QZView* floatson) override;
    void SignOutFloatSonDialog(QZView* floatson) override;
    // The back key opens the pause pop-up (phone platform, no pop-up open).
    void BackKeyCheck() override;
    bool GetPauseState() const { return HasFloatSonDialog(); }
    bool GetBoardMoving() const;

    // A brick reached the dead line kResultDelay ago: the mode's continue offer.
    virtual void GameOver(int overFloorIndex) = 0;

    // ---- buttons
    void PauseGame();
    void FallDownBalls();
    void ShowToolsGuide();
    void AddStars();

    // ---- GameScreen (the pieces and the pause pop-up)
    PlayBoard* GetBoard() const override;
    void AddBallForNextShot() override { mCurrentBallsNum += 1; }
    void CreateFakerBall(NewBall* ball) override;
    void SetFinishedGame() override { mFinishedGame = true; }

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        UIDialog::Describe(t);
        t.Field("mDragGuide0", &UIGameBase::mDragGuide0);
        t.Field("mScore", &UIGameBase::mScore);
        t.Field("mCoin", &UIGameBase::mCoin);
        t.Field("mFallDownBallsButtonAnimation", &UIGameBase::mFallDownBallsButtonAnimation);
        t.Handler("PauseGame", &UIGameBase::PauseGame);
        t.Handler("FallDownBalls", &UIGameBase::FallDownBalls);
        t.Handler("ShowToolsGuide", &UIGameBase::ShowToolsGuide);
        t.Handler("AddStars", &UIGameBase::AddStars);
    }

protected:
    // ---- what each mode provides
    virtual UIBoardBase* Board() const = 0;
    virtual UIShooterBase* Shooter() const = 0;

    // ---- shared steps
    // Brings `anim` in, holds it kBannerSeconds and plays it out; the banner's earlier run stops.
    void RunBanner(engine::TaskHandle& handle, const engine::Ref<engine::TweenAnimation>& anim);
    // The shooter stops aiming now; GameOver follows after kResultDelay (a later report replaces it).
    void StartGameOver(int overFloorIndex);
    // After a continue was paid for: the floors of the loss are cleared and play may go on. False (and
    // nothing cleared) when no loss was pending.
    bool ContinueAfterLoss();
    // The play pieces of the game being left go, with any result about to open.
    void ClearPlay();
    // The automation state both modes answer: balls, floor, flags, the shooter and the board's grids.
    nlohmann::json SharedState() const;
    static void SetShown(const engine::Ref<engine::Node>& n, bool on) {
        if (n) n->SetActive(on);
    }

    // The delay before a result pop-up; a new result or leaving the game stops it.
    engine::TaskHandle mResultCoroutine;

private:
    engine::Task PlayBanner(engine::Ref<engine::TweenAnimation> anim);
    engine::Task DelayedGameOver(int overFloorIndex);
};
