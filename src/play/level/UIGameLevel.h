#pragma once
// The level play screen: owns the board and the shooter, shows the stage, the score with its star bar,
// the remaining rows, the coin balance and the tools bar with the four props; runs the win and loss
// sequences into the result pop-ups, and pauses the shooter while any pop-up is open over it.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/PlayContract.h"
#include "shell/UIDialog.h"

class UIBoardLevel;
class UIShooterLevel;
class UIPropManage;

class UIGameLevel : public UIDialog, public GameScreen {
public:
    // Seconds between the board's report and the result pop-up.
    static constexpr float kResultDelay = 0.5f;
    // The stage banner stays this long before it leaves.
    static constexpr float kBannerSeconds = 1.5f;
    // Ticks of the score count-up (one every kCountUpTick seconds).
    static constexpr int kCountUpTicks = 50;
    static constexpr float kCountUpTick = 0.02f;
    // Prices in coins.
    static constexpr int kCutValuePrice = 100;
    static constexpr int kCutRowPrice = 100;
    static constexpr int kAddBallsPrice = 50;
    static constexpr int kDoubleLifePrice = 50;
    static constexpr int kAddedBalls = 50;

    // ---- scene references
    engine::Ref<engine::Node> mDragGuide0;
    engine::Ref<engine::TweenAnimation> mStartLevelChallengeAnim;
    engine::Ref<engine::Text> mStartLevelChallengeText;
    engine::Ref<engine::Text> mRemainRow, mScore, mStage, mCoin;
    // The filled part of the star bar (its width shows the score) and the bar's background.
    engine::Ref<engine::Node> mStarProgressImage, mStarProgressBar;
    std::vector<engine::Ref<engine::Node>> mStars;
    engine::Ref<UIBoardLevel> mBoard;
    engine::Ref<UIShooterLevel> mShooter;
    engine::Ref<UIPropManage> mBricksCutValueProp, mBricksCutRowProp, mBricksAddBallsProp, mBricksDoubleLifeProp;
    engine::Ref<engine::TweenAnimation> mFallDownBallsButtonAnimation, mToolBarAnimation;

    // ---- state
    engine::TaskHandle mStarProgressCoroutine;
    int mCurrentBallsNum = 0;
    int gameOverFloorIndex = -1;
    int mCurrentScore = 0;
    // Highest star count whose sound has played; kept for the whole run.
    int mStarSound = 0;
    bool mGameOver = false;
    bool mFinishedGame = false;
    bool isAddedBalls = false;
    bool isDoubleLife = false;
    int mBestScore = 0;
    bool isFirstPlayThisLevel = false;
    float mStarProgressBgLength = 0;

    // Level number as shown to the player: pack x 100 + index + 1.
    static int LevelNumber();

    void Awake() override;

    // ---- dialog framework
    void BeforeShow() override;
    void AfterShow() override;
    void SignInFloatSonDialog(QZView* floatson) override;
    void SignOutFloatSonDialog(QZView* floatson) override;
    // The back key opens the pause pop-up (phone platform, no pop-up open).
    void BackKeyCheck() override;
    bool GetPauseState() const { return HasFloatSonDialog(); }

    // ---- for the board and the pieces
    void UpdateState(int currentScore, const std::string& remainRow, bool runProgress = true);
    void ShowStartLevelChallenge(int levelId);
    void ShowGameWin();
    void ShowGameOver(int overFloorIndex);
    void CheckGameWin();
    bool GetBoardMoving() const;
    bool GetBoardFinishGame() const;
    void UpdateCoinsNum() override;
    void CloseDragGuide();
    // Shows the drag hint again until the next shot (the pause pop-up's drag switch).
    void ShowDragGuide() override;
    void SetToolsBarVisible(bool show);

    // ---- for the result and pause pop-ups
    void GameWin();
    void GameOver(int overFloorIndex);
    void GameContinue();
    void GameRetry() override;
    void GameGiveUp();
    void GameBackHome();

    // ---- GameScreen (the pieces and the pause pop-up)
    PlayBoard* GetBoard() const override;
    void AddBallForNextShot() override { mCurrentBallsNum += 1; }
    // Checks the win and shows the shot score at the brick.
    void BrickBroken(NewBrick& brick) override;
    void CreateFakerBall(NewBall* ball) override;
    void SetFinishedGame() override { mFinishedGame = true; }
    // A level is never kept: both ways home leave it.
    void GameBackHome(bool) override { GameBackHome(); }
    QZView* QuitView() const override;

    // ---- play-testing a grid from the level editor: the win saves no progress, and every way out of
    // the screen leads back to `returnTo` instead (once; the next jump away ends the test).
    void StartPlayTest(QZView* returnTo) { mPlayTestReturn = returnTo; }
    bool IsPlayTest() const { return bool(mPlayTestReturn); }
    void JumpTo(QZView* targetdialog) override;

    // ---- buttons
    void PauseGame();
    void FallDownBalls();
    void HowToplay();
    void ShowToolsGuide();
    void AddStars();
    void BricksCutValueBuy();
    void BricksCutValueExchange();
    void BricksCutValueForbidOpen();
    void BricksCutRowBuy();
    void BricksCutRowExchange();
    void BricksCutRowForbidOpen();
    void AddBallsBuy();
    void AddBallsExchange();
    void AddballsForbidOpen();
    void DoubleLifeBuy();
    void DoubleLifeExchange();
    void DoubleLifeForbidOpen();

    // Stars shown for the displayed score: the score over the rounded-up third of the target, 1 to 3.
    int GetLevelStar() const;
    static int StarsFor(int score, int targetScore);

    // The automation's `state` answer for this screen.
    nlohmann::json StateAnswer() const override;

    static void Describe(engine::ComponentType<UIGameLevel>& t);

private:
    void startNewGame();
    void PreSetDataState();
    void UpdatePropStates();
    engine::Task RunStarProgress(int toScore);
    engine::Task FirstStar();
    engine::Task StartLevelChallenge();
    engine::Task DelayedGameWin();
    engine::Task DelayedGameOver(int overFloorIndex);
    // Bar width and lit stars for mCurrentScore; true when a new star sound is due.
    void SetProgressAndStars();
    void PlayStarSoundFor(int stars);
    // The prop guard: nothing happens once the board is won or while a loss is pending.
    bool PropsBlocked();
    void ApplyAddBalls();
    void ApplyDoubleLife();
    void SendLevelEvent(const std::string& name);

    engine::TaskHandle mBannerCoroutine, mFirstStarCoroutine, mResultCoroutine;
    engine::Ref<QZView> mPlayTestReturn;
};
