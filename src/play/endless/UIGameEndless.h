#pragma once
// The endless play screen: owns the endless board and shooter, shows the score (the newest floor's
// number), the best score and the coins, runs the start, checkpoint and resume banners, sells three
// props, and leads a loss to the continue and lose pop-ups. It pauses the shooter while any pop-up is
// open over it.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/PlayContract.h"
#include "shell/UIDialog.h"

class UIBoardEndless;
class UIShooterEndless;
struct EndlessModeData;

class UIGameEndless : public UIDialog, public GameScreen {
public:
    // Seconds between the dead line's report and the continue offer.
    static constexpr float kGameOverDelay = 0.5f;
    static constexpr float kBannerSeconds = 1.5f;
    // Prices in coins, and the balls the extra-balls prop adds for the rest of the game.
    static constexpr int kCutValuePrice = 50;
    static constexpr int kCutRowPrice = 30;
    static constexpr int kAddBallsPrice = 30;
    static constexpr int kAddedBalls = 50;

    // ---- scene references
    engine::Ref<engine::Node> mDragGuide0, mDragGuide1;
    engine::Ref<engine::TweenAnimation> mCheckpointAnim, mResumeChallengeAnim, mStartCheckpointAnim;
    engine::Ref<engine::Text> mStartCheckpointText;
    engine::Ref<engine::Text> mScore, mBestScore, mCoin;
    engine::Ref<UIBoardEndless> mBoard;
    engine::Ref<UIShooterEndless> mShooter;
    engine::Ref<engine::Node> mForbidBricksCutValue, mForbidBricksCutRow, mForbidAddBalls;
    engine::Ref<engine::TweenAnimation> mBricksCutValueTipAnimation, mBricksCutRowTipAnimation, mAddBallsTipAnimation;
    engine::Ref<engine::TweenAnimation> mFallDownBallsButtonAnimation;

    // ---- state
    int mCurrentBallsNum = 1;
    int gameOverFloorIndex = -1;
    bool mGameOver = false;
    bool mFinishedGame = false;
    int mCurrentScore = 0;
    int mLastBestScore = 0;
    bool mAddedBalls = false;

    void Awake() override;

    // ---- dialog framework
    void BeforeShow() override;
    void AfterShow() override;
    void SignInFloatSonDialog(QZView* floatson) override;
    void SignOutFloatSonDialog(QZView* floatson) override;
    // The back key opens the pause pop-up (phone platform, no pop-up open).
    void BackKeyCheck() override;
    bool GetPauseState() const { return HasFloatSonDialog(); }
    bool GetBoardMoving() const;

    // ---- for the board and the pieces
    void UpdateState(int currentFloor);
    void UpdateCoinsNum() override;
    void ResetDataState();
    // A cleared board: the checkpoint banner, and with `speedUp` the rest of the shot sped up.
    void ShowCheckpoint(bool speedUp = true);
    void ShowResumeChallenge();
    void ShowStartCheckpoint(int checkpoint);
    void ShowGameOver(int overFloorIndex);
    void ShowDragGuide() override;
    void CloseDragGuide();
    void SetAddBallsBarVisible(bool show);

    // ---- the end of a game (dialogs)
    void GameOver(int overFloorIndex);
    void GameContinue();
    void GameRetry() override;
    void GameBackHome(bool saveProgress) override;
    void GameGiveUp();

    // ---- buttons
    void PauseGame();
    void FallDownBalls();
    void ShowToolsGuide();
    void AddStars();
    void BricksCutValue();
    void BricksCutRow();
    void AddBalls();

    // ---- GameScreen (the pieces and the pause pop-up)
    PlayBoard* GetBoard() const override;
    void AddBallForNextShot() override { mCurrentBallsNum += 1; }
    void BrickBroken(NewBrick&) override { ShowCheckpoint(true); }
    void CreateFakerBall(NewBall* ball) override;
    void SetFinishedGame() override { mFinishedGame = true; }
    QZView* QuitView() const override;
    nlohmann::json StateAnswer() const override;

    // A saved game that can be rebuilt: as many value rows as type rows, nine cells each, known codes
    // only, at least one ball. Otherwise `why` says what is wrong.
    static bool SavedGameUsable(const EndlessModeData& data, std::string& why);
    // The checkpoint a new game may start from: at least 1 and no higher than the best score.
    static int UsableCheckpoint(const EndlessModeData& data);

    static void Describe(engine::ComponentType<UIGameEndless>& t);

private:
    void startNewGame();
    engine::Task DelayedGameOver(int overFloorIndex);
    engine::Task PlayBanner(engine::Ref<engine::TweenAnimation> anim);
    void RunBanner(engine::TaskHandle& handle, const engine::Ref<engine::TweenAnimation>& anim);
    // Offers a prop through the payment pop-up; nothing happens while a loss is pending.
    void OfferProp(const char* desc, int price, void (UIGameEndless::*purchase)());
    void BuyBricksCutValue();
    void BuyBricksCutRow();
    void BuyAddBalls();
    void SendEvent(const std::string& name, const std::string& value);

    engine::TaskHandle mGameOverCoroutine, mCheckpointCoroutine, mResumeCoroutine, mStartCheckpointCoroutine;
};
