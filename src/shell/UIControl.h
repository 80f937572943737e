#pragma once
// The game controller: runs start-up, holds the current selection and every screen, opens every
// pop-up (one opener per kind, each keeping its pop-up single), pays the video rewards and shows the
// effects the play pieces ask for. Everything reaches it through gUIControl.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/CanvasScaler.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Sprite.h"
#include "engine/Task.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"

class DataLevel;
class LevelDatabaseConnection;
class UILoadingScene;
class UIHome;
class UIMenu;
class UILevel;
class UISkin;
class UIGameEndless;
class UIGameLevel;
class PlayBoard;
class GameScreen;
class UITipDailyLogin;
class UITipGetGift;
class UITipGuide;
class UITipUnlock;
class UITipNewSkin;
class UITipGameLevel;
class UITipProp;
class UITipDrag;
class UITipSkinPayConfirm;
class UITipPayConfirm;
class UIEdit;

class UIControl : public engine::Component {
public:
    // Height of one board floor in canvas units.
    static constexpr float SLIDELENGTH = 65.0f;
    static constexpr int kPackCount = 10;

    // ---- scene references (set in the scene)
    engine::Ref<engine::Node> canvas;
    engine::Ref<engine::CanvasScaler> canvasScaler;
    engine::Ref<LevelDatabaseConnection> dbLevelManager;
    engine::Ref<UILoadingScene> uiLoadingScene;
    engine::Ref<UIHome> uiHome;
    engine::Ref<UIMenu> uiMenu;
    engine::Ref<UILevel> uiLevel;
    engine::Ref<UISkin> uiSkin;
    engine::Ref<UIGameEndless> uiGameEndless;
    engine::Ref<UIGameLevel> uiGameLevel;
    // The level editor: set only in the editor's scene, where it opens instead of the home screen.
    engine::Ref<UIEdit> uiEdit;

    // ---- pop-ups: empty until opened, empty again once the pop-up has closed (it destroys itself).
    // Kinds whose class the controller needs nothing of are held as plain pop-ups.
    engine::Ref<UITipDailyLogin> uiTipDailyLogin;
    engine::Ref<UIFloatDialog> uiOption;
    engine::Ref<UIFloatDialog> uiPause;
    engine::Ref<UIFloatDialog> uiFreeGift;
    engine::Ref<UIFloatDialog> uiQuest;
    engine::Ref<UIFloatDialog> uiEndlessContinue;
    engine::Ref<UIFloatDialog> uiEndlessLose;
    engine::Ref<UIFloatDialog> uiLevelContinue;
    engine::Ref<UIFloatDialog> uiLevelLose;
    engine::Ref<UIFloatDialog> uiLevelWin;
    engine::Ref<UITipGetGift> uiGetGiftAds;
    engine::Ref<UITipGetGift> uiGetGiftDownloads;
    engine::Ref<UITipGuide> uiGuide;
    engine::Ref<UITipUnlock> uiTipUnlock;
    engine::Ref<UITipNewSkin> uiNewSkin;
    engine::Ref<UITipGameLevel> uiTipGameLevel;
    engine::Ref<UIFloatDialog> uiPropsGuide;
    engine::Ref<UITipProp> uiTipProp;
    engine::Ref<UITipDrag> uiDrag;
    engine::Ref<UIFloatDialog> uiNoStars;
    engine::Ref<UITipSkinPayConfirm> uiSkinPayConfirm;
    engine::Ref<UITipPayConfirm> uiPayConfirm;
    engine::Ref<UIFloatDialog> uiRate;
    engine::Ref<UIFloatDialog> uiVideoAddHints;
    engine::Ref<UIFloatDialog> uiVideoOpen;
    engine::Ref<UIFloatDialog> uiVideoUnavailable;
    engine::Ref<UIFloatDialog> uiGdprDialog;

    // ---- current selection
    int mGameMode = 1;  // 1 level mode, 0 endless mode
    int mGameModeId = 0;
    int mGameLevelId = 0;
    int mGameColorful = 0;
    int mGameMaxValue = 0;
    std::string mGameLevelBrickType;
    std::string mGameLevelBrickValue;
    std::string mGameLevelColorHex;
    int mGameLevelTargetScore = 0;
    int mGameLevelBallCount = 0;
    float mBallSpeed = 12;
    std::array<std::string, kPackCount> mPacksName;
    std::vector<engine::SpritePtr> mSkins;
    int mLoadingProgress = 0;

    // Getters and setters of the selection (play code may also read the fields directly).
    int GetGameMode() const { return mGameMode; }
    void SetGameMode(int v) { mGameMode = v; }
    int GetGameModeId() const { return mGameModeId; }
    void SetGameModeId(int v) { mGameModeId = v; }
    int GetGameLevelId() const { return mGameLevelId; }
    void SetGameLevelId(int v) { mGameLevelId = v; }
    int GetLoadingProgress() const { return mLoadingProgress; }

    // ---- selection
    void SetCurrentGameLevel(const DataLevel& dataLevel);
    // Selects the level after the current one in the whole catalogue; false (nothing changed) at its end.
    bool SetNextGameLevel();
    // False on the last level of a pack.
    bool CanNextLevel() const { return mGameLevelId != 99; }
    // The play screen and board of the current game mode; null without a controller or that screen.
    static GameScreen* CurrentGameScreen();
    static PlayBoard* CurrentBoard();

    // ---- start-up and services
    void InitLevelData();
    void InitPackName();
    void ControlGameMusic(bool isOn);
    // Every screen that shows the coin balance refreshes it.
    void UpdateCoinsCount();
    // Width match for 9:16 and narrower screens, height match for wider ones.
    void CheckCanvasScalerMatch();
    static float CanvasMatchFor(engine::Vec2 screen);
    // The coin balance of the player profile.
    static int CoinBalance();

    // ---- openers
    void ShowDailyLogin(const std::vector<int>& states);
    void ShowOption();
    void ShowPause();
    void ShowFreeGift();
    void ShowQuest();
    void ShowContinue();
    void ShowEndlessLose();
    void ShowLevelLose();
    void ShowLevelWin();
    void ShowRate();
    void ShowNoStars();
    void ShowSkinPayConfirm(int id, std::pair<std::string, int> price, int unlockKind, Callback<> confirmCallback);
    void ShowPayConfirm(const std::string& desc, int price, Callback<> confirmCallback);
    void ShowGuide();
    void ShowUnlockStage(int star);
    void ShowTipNewSkin(int themeid);
    void ShowTipGameLevelManual(int levelid, int levelRank, const std::string& brickType, int colorful,
                                const std::string& brickColor);
    void ShowTipGameLevelAuto();
    void ShowPropsGuide();
    void ShowTipProp(int levelid);
    void ShowDrag(int index);
    void ShowVideoAddStars();
    void ShowVideoUnavailable();
    void ShowGDPRDialog();
    void ShowMore() {}

    // ---- rewarded videos
    void ShowVideoOpen(bool special = false);
    // A "watch a video for coins" button (phone only): the video, with the gift after it, when one is
    // ready; otherwise the no-video tip.
    void OfferGiftVideo();
    void ShowVideoToPay(Callback<> videoFinishedCallback = {});
    // Listener of "MESSAGE_REWARDED_VIDEO_COMPLETE": 30 coins with the gift pop-up.
    void ShowAdsGetGift();
    // The same, as the explicit completion callback of ShowVideoOpen(true).
    void ShowSpecialAdsGetGift();
    // Listener of "MESSAGE_REWARDED_DOWNLOAD_COMPLETE": 10 coins.
    void ShowDownloadsGetGift();

    // ---- effects (world positions)
    void ShowBrickBreakEffect(engine::Vec3 position, engine::Color color);
    void ShowAddBallBreakEffect(engine::Vec3 position);
    void ShowAddCoinBreakEffect(engine::Vec3 position);
    void ShowFlyText(engine::Vec3 position, const std::string& text);
    void ShowBomb(engine::Vec3 position);
    void ShowRowLaserEffect(engine::Vec3 position);
    void ShowColumnEffect(engine::Vec3 position);
    void ShowCrossLaserEffect(engine::Vec3 position);

    // ---- life cycle
    void Awake() override;
    void Start() override;
    // A banner comes and goes as the screens that have room for it come and go.
    void Update() override;
    // The thirteen start-up steps, one per frame.
    engine::Task StartUp();
    bool StartUpFinished() const { return mStartUpFinished; }
    // Called by the loading screen at 100: the home screen opens.
    void OnLoadingComplete();
    // Runs once the home screen has appeared: daily login, upgrade prompt, banner.
    void AfterHomeShown();

    // The automation's `top` and `state` answers (installed on the app's automation hooks when the
    // controller is created).
    nlohmann::json TopAnswer() const;
    nlohmann::json StateAnswer() const;

    static void Describe(engine::ComponentType<UIControl>& t);

private:
    // Creates the pop-up from "Prefabs/" + templateName under the canvas unless `ref` holds a live
    // one; returns the new pop-up (not yet shown), or null when one is live or creation failed.
    template <class T>
    T* CreatePopup(engine::Ref<T>& ref, const char* templateName);
    // Creates and shows a pop-up that needs no data.
    template <class T>
    void OpenPopup(engine::Ref<T>& ref, const char* templateName);
    void PayVideoGift(engine::Ref<UITipGetGift>& ref, int amount);
    void CloseVideoOpenNow();

    bool mStartUpFinished = false;
    // Whether a banner has room now: a screen that leaves it a strip is shown, a play screen is not.
    bool BannerHasRoom() const;
    bool mBannerHadRoom = false;
};

// The controller of the running scene; empty before start-up and once it is gone.
extern engine::Ref<UIControl> gUIControl;
