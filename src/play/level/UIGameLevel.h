#pragma once
// The level play screen: the shared play screen (play/UIGameBase.h) with the level board and shooter;
// shows the stage, the score with its star bar, the remaining rows, the coin balance and the tools bar
// with the four props, and runs the win and loss sequences into the result pop-ups.
#include <limits>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/UIGameBase.h"

class UIBoardLevel;
class UIShooterLevel;
class UIPropManage;

class UIGameLevel : public UIGameBase {
public:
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
    engine::Ref<engine::TweenAnimation> mStartLevelChallengeAnim;
    engine::Ref<engine::Text> mStartLevelChallengeText;
    engine::Ref<engine::Text> mRemainRow, mStage;
    // The filled part of the star bar (its width shows the score) and the bar's background.
    engine::Ref<engine::Node> mStarProgressImage, mStarProgressBar;
    std::vector<engine::Ref<engine::Node>> mStars;
    engine::Ref<UIBoardLevel> mBoard;
    engine::Ref<UIShooterLevel> mShooter;
    engine::Ref<UIPropManage> mBricksCutValueProp, mBricksCutRowProp, mBricksAddBallsProp, mBricksDoubleLifeProp;
    engine::Ref<engine::TweenAnimation> mToolBarAnimation;

    // ---- state
    engine::TaskHandle mStarProgressCoroutine;
    // Highest star count whose sound has played; kept for the whole run.
    int mStarSound = 0;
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

    // ---- for the board and the pieces
    void UpdateState(int currentScore, const std::string& remainRow, bool runProgress = true);
    void ShowStartLevelChallenge(int levelId);
    void ShowGameWin();
    void ShowGameOver(int overFloorIndex);
    void CheckGameWin();
    bool GetBoardFinishGame() const;
    void UpdateCoinsNum() override;
    void CloseDragGuide();
    // Shows the drag hint again until the next shot (the pause pop-up's drag switch).
    void ShowDragGuide() override;
    void SetToolsBarVisible(bool show);

    // ---- for the result and pause pop-ups
    void GameWin();
    void GameOver(int overFloorIndex) override;
    void GameContinue();
    void GameRetry() override;
    void GameGiveUp();
    void GameBackHome();

    // ---- GameScreen (the pieces and the pause pop-up)
    // Checks the win and shows the shot score at the brick.
    void BrickBroken(NewBrick& brick) override;
    // A level is never kept: both ways home leave it.
    void GameBackHome(bool) override { GameBackHome(); }
    QZView* QuitView() const override;

    // ---- play-testing a grid from the level editor: the win saves no progress, and every way out of
    // the screen leads back to `returnTo` instead (once; the next jump away ends the test).
    void StartPlayTest(QZView* returnTo) { mPlayTestReturn = returnTo; }
    bool IsPlayTest() const { return bool(mPlayTestReturn); }
    void JumpTo(QZView* targetdialog) override;

    // ---- buttons
    void HowToplay();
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

protected:
    UIBoardBase* Board() const override;
    UIShooterBase* Shooter() const override;

private:
    void startNewGame();
    void PreSetDataState();
    void UpdatePropStates();
    engine::Task RunStarProgress(int toScore);
    engine::Task FirstStar();
    engine::Task DelayedGameWin();
    // Bar width and lit stars for mCurrentScore; true when a new star sound is due.
    void SetProgressAndStars();
    void PlayStarSoundFor(int stars);
    // The prop guard: nothing happens once the board is won or while a loss is pending.
    bool PropsBlocked();
    void ApplyAddBalls();
    void ApplyDoubleLife();
    void SendLevelEvent(const std::string& name);

    engine::TaskHandle mBannerCoroutine, mFirstStarCoroutine;
    // The lowest floor reported at the dead line while the loss waits to be handled.
    int mLowestOverFloor = std::numeric_limits<int>::max();
    engine::Ref<QZView> mPlayTestReturn;
};
