#pragma once
// The endless play screen: the shared play screen (play/UIGameBase.h) with the endless board and
// shooter; shows the score (the newest floor's number), the best score and the coins, runs the start,
// checkpoint and resume banners, sells three props, and leads a loss to the continue and lose pop-ups.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/UIGameBase.h"

class UIBoardEndless;
class UIShooterEndless;
struct EndlessModeData;

class UIGameEndless : public UIGameBase {
public:
    // Prices in coins, and the balls the extra-balls prop adds for the rest of the game.
    static constexpr int kCutValuePrice = 50;
    static constexpr int kCutRowPrice = 30;
    static constexpr int kAddBallsPrice = 30;
    static constexpr int kAddedBalls = 50;

    // ---- scene references
    engine::Ref<engine::Node> mDragGuide1;
    engine::Ref<engine::TweenAnimation> mCheckpointAnim, mResumeChallengeAnim, mStartCheckpointAnim;
    engine::Ref<engine::Text> mStartCheckpointText;
    engine::Ref<engine::Text> mBestScore;
    engine::Ref<UIBoardEndless> mBoard;
    engine::Ref<UIShooterEndless> mShooter;
    engine::Ref<engine::Node> mForbidBricksCutValue, mForbidBricksCutRow, mForbidAddBalls;
    engine::Ref<engine::TweenAnimation> mBricksCutValueTipAnimation, mBricksCutRowTipAnimation, mAddBallsTipAnimation;

    // ---- state
    int mLastBestScore = 0;
    bool mAddedBalls = false;

    // One ball until a game has started.
    UIGameEndless() { mCurrentBallsNum = 1; }

    void Awake() override;

    // ---- dialog framework
    void BeforeShow() override;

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
    void GameOver(int overFloorIndex) override;
    void GameContinue();
    void GameRetry() override;
    void GameBackHome(bool saveProgress) override;
    void GameGiveUp();

    // ---- buttons
    void BricksCutValue();
    void BricksCutRow();
    void AddBalls();

    // ---- GameScreen (the pieces and the pause pop-up)
    void BrickBroken(NewBrick&) override { ShowCheckpoint(true); }
    QZView* QuitView() const override;
    nlohmann::json StateAnswer() const override;

    // A saved game that can be rebuilt: as many value rows as type rows, nine cells each, known codes
    // only, at least one ball. Otherwise `why` says what is wrong.
    static bool SavedGameUsable(const EndlessModeData& data, std::string& why);
    // The checkpoint a new game may start from: at least 1 and no higher than the best score.
    static int UsableCheckpoint(const EndlessModeData& data);

    static void Describe(engine::ComponentType<UIGameEndless>& t);

protected:
    UIBoardBase* Board() const override;
    UIShooterBase* Shooter() const override;

private:
    void startNewGame();
    // Offers a prop through the payment pop-up; nothing happens while a loss is pending.
    void OfferProp(const char* desc, int price, void (UIGameEndless::*purchase)());
    void BuyBricksCutValue();
    void BuyBricksCutRow();
    void BuyAddBalls();
    void SendEvent(const std::string& name, const std::string& value);

    engine::TaskHandle mCheckpointCoroutine, mResumeCoroutine, mStartCheckpointCoroutine;
};
