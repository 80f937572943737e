/*
 * Drives the game's shell: it brings every screen up at launch, holds the currently selected
 * level, and opens pop-ups, pays gifts and places effects for the rest of the program. Control
 * runs from Awake through Start into the StartUp coroutine, which prepares one group of screens
 * per frame; the loading screen's callback then opens home or the editor. Pop-ups go through
 * CreatePopup, whose per-pop-up reference keeps a second copy from opening while the first is
 * live. The chosen mode, pack and level are shared state that the openers, board lookups and
 * automation answers all read, so they must be set before those calls.
 */
#include "shell/UIControl.h"

#include <algorithm>

#include "data/DataConfig.h"
#include "data/DataLevel.h"
#include "data/DataLevelManager.h"
#include "data/LevelValidation.h"
#include "data/DataLogin.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "data/LevelDatabase.h"
#include "editor/UIEdit.h"
#include "engine/Automation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ParticleBurst.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "menus/RateController.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "menus/UILoadingScene.h"
#include "menus/UIMenu.h"
#include "menus/UISkin.h"
#include "menus/UITipDailyLogin.h"
#include "menus/UITipDrag.h"
#include "menus/UITipGetGift.h"
#include "menus/UITipGuide.h"
#include "menus/UITipNewSkin.h"
#include "menus/UITipPayConfirm.h"
#include "menus/UITipSkinPayConfirm.h"
#include "menus/UITipUnlock.h"
#include "play/endless/UIGameEndless.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UIShooterLevel.h"
#include "play/level/UITipGameLevel.h"
#include "play/level/UITipProp.h"
#include "play/pieces/Speaker.h"
#include "play/pieces/UIEFBomb.h"
#include "play/pieces/UIEFColumnLaser.h"
#include "play/pieces/UIEFRowLaser.h"
#include "play/pieces/UIFlyText.h"
#include "play/pieces/WidgetPool.h"
#include "services/AdLogicManager.h"
#include "services/QZLog.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/selfpromo/SelfAdWrapper.h"
#include "shell/CurrentTopDialog.h"
#include "shell/QZFloatDialog.h"
#include "shell/Messenger.h"

using engine::Ref;

// The handle other code uses to reach the control. It is filled in the first step of StartUp, not
// in Awake, so anything running earlier finds it empty and has to cope with that.
engine::Ref<UIControl> gUIControl;

namespace {
// These names must match what the sender of each message uses. The listeners are attached in step
// 11 of StartUp.
constexpr const char* kVideoComplete = "MESSAGE_REWARDED_VIDEO_COMPLETE";
constexpr const char* kDownloadComplete = "MESSAGE_REWARDED_DOWNLOAD_COMPLETE";
constexpr int kVideoGiftCoins = 30;
constexpr int kDownloadGiftCoins = 10;

// Can give null, so callers test the result before playing anything; a missing speaker costs the
// sound but never the action that goes with it.
Speaker* Sound() { return Speaker::Instance(); }
}  // namespace

// ---------------------------------------------------------------- selection

void UIControl::SetCurrentGameLevel(const DataLevel& dataLevel) {
    // A level id packs two numbers: the hundreds are the pack and the last two digits the level
    // inside it. Id 305 gives pack 3, level 5, and 3 * 100 + 5 restores it, which is how
    // SetNextGameLevel and ShowTipGameLevelAuto rebuild the id. A pack therefore holds at most 100
    // levels, 0 to 99.
    mGameModeId = dataLevel.level_id / 100;
    mGameLevelId = dataLevel.level_id % 100;
    mGameColorful = dataLevel.level_colorful;
    mGameMaxValue = dataLevel.level_maxvalue;
    mGameLevelBrickType = dataLevel.brick_type;
    mGameLevelBrickValue = dataLevel.brick_value;
    mGameLevelBallCount = dataLevel.ball_count;
    mGameLevelTargetScore = dataLevel.target_score;
    mGameLevelColorHex = dataLevel.brick_colorhex;
}

// Moves the selection to the following level and tells whether it did. On false, be it no manager,
// no such row or a row that fails validation, all selection fields keep their old values, so the
// caller can stay on the current level.
bool UIControl::SetNextGameLevel() {
    auto* manager = DataLevelManager::Instance();
    if (!manager) return false;
    // Packs run on into each other: from pack 3, level 99 this asks for 3 * 100 + 99 + 1 = 400,
    // and a row with id 400 is then split into pack 4, level 0.
    const int index = mGameModeId * 100 + mGameLevelId + 1;
    // Only that row of the catalogue is read.
    std::optional<DataLevel> next = manager->GetLevelDataAt(index);
    if (!next) return false;
    if (std::vector<std::string> problems = LevelRowProblems(*next); !problems.empty()) {
        // The message counts levels from one, so index 400 is reported as level 401. Only the
        // first problem found is named.
        engine::LogError("UIControl: level " + std::to_string(index + 1) + " cannot be played (" + problems[0] + ")");
        return false;
    }
    SetCurrentGameLevel(*next);
    return true;
}

// Picks by mode: any nonzero mode means the level screen, 0 the endless one. It goes through
// gUIControl, so the answer is null before start-up has set that handle, and also when the chosen
// screen is not wired. CurrentBoard passes such a null on.
GameScreen* UIControl::CurrentGameScreen() {
    if (!gUIControl) return nullptr;
    if (gUIControl->mGameMode != 0) return gUIControl->uiGameLevel.get();
    return gUIControl->uiGameEndless.get();
}

PlayBoard* UIControl::CurrentBoard() {
    GameScreen* screen = CurrentGameScreen();
    return screen ? screen->GetBoard() : nullptr;
}

// ---------------------------------------------------------------- start-up and services

void UIControl::InitLevelData() {
    if (auto* manager = DataLevelManager::Instance()) manager->Init(dbLevelManager.get());
}

void UIControl::InitPackName() {
    mPacksName = {"SIMPLE",   "NORMAL",    "REGULAR",  "MEDIUM", "CHALLENGE",
                  "DIFFICULT", "ADVANCED", "MARVELOUS", "EXPERT", "MASTER"};
}

// Switches the music at once, then stores the choice only if it differs from the saved one. When
// OnLoadingComplete passes in the stored value, nothing is written back.
void UIControl::ControlGameMusic(bool isOn) {
    if (auto* s = Sound()) s->SetGameMusic(isOn);
    // Kept like the sound switch, so the next start plays (or not) as the player left it.
    if (auto* setting = DataSetting::Instance(); setting && setting->GetGameMusic() != isOn) setting->SetGameMusic(isOn);
}

// Each screen keeps its own coin counter, so a change in the balance has to be pushed to all six.
// A new screen with a counter needs a line here too.
void UIControl::UpdateCoinsCount() {
    if (uiHome) uiHome->UpdateCoinsNum();
    if (uiSkin) uiSkin->UpdateCoinsNum();
    if (uiMenu) uiMenu->UpdateCoinsNum();
    if (uiLevel) uiLevel->UpdateCoinsNum();
    if (uiGameEndless) uiGameEndless->UpdateCoinsNum();
    if (uiGameLevel) uiGameLevel->UpdateCoinsNum();
}

// Screens of 9:16 or narrower get 0, wider ones 1. A 1080 x 1920 screen gives exactly 0.5625 and
// so 0; 1536 x 2048 gives 0.75 and so 1. A height of zero or less is answered with 0 before the
// division.
float UIControl::CanvasMatchFor(engine::Vec2 screen) {
    if (screen.y <= 0) return 0.0f;
    const float ratio = screen.x / screen.y;
    return ratio <= 0.5625f ? 0.0f : 1.0f;
}

void UIControl::CheckCanvasScalerMatch() {
    if (!canvasScaler) return;
    canvasScaler->SetMatchWidthOrHeight(CanvasMatchFor(engine::CanvasScaler::ScreenSize()));
}

int UIControl::CoinBalance() {
    auto* user = DataUser::Instance();
    return user ? user->GetUserData().coins : 0;
}

void UIControl::Awake() {
    CheckCanvasScalerMatch();
    // The hooks capture nothing and look up gUIControl on each call. They can therefore be
    // installed before StartUp has run and still answer, with an empty result, while no control is
    // live.
    engine::AutomationHooks& hooks = engine::GameAutomationHooks();
    hooks.top = [] {
        if (gUIControl) return gUIControl->TopAnswer();
        return nlohmann::json{{"top", nullptr}, {"popups", nlohmann::json::object()}};
    };
    hooks.state = [] {
        if (gUIControl) return gUIControl->StateAnswer();
        return nlohmann::json::object();
    };
}

void UIControl::Start() { StartTask(StartUp()); }

// Spreads the start-up work over frames: each co_await hands control back to the engine until the
// next frame, and mLoadingProgress climbs from 0 to 100 along the way. Other code runs between the
// steps, so it can meet screens whose widgets are not built yet; mStartUpFinished turns true only
// after the last step.
engine::Task UIControl::StartUp() {
    // Step 0
    engine::E().SetTargetFrameRate(60);
    // Set before the first wait, so the callbacks and automation hooks that go through this handle
    // work from the first frame on. Mode 1 makes the level screen the current one until something
    // else is chosen.
    gUIControl = this;
    mBallSpeed = 12;
    mLoadingProgress = 0;
    mGameMode = 1;
    co_await engine::NextFrame();

    // Step 1
    QZLog::SetLogType(QZLog::StartupLevel());
    // The banner sits at the top from home on. The menu screens fit below its strip as they fit
    // below a notch; the play screens have no room for it (their bars and the board fill the height),
    // and a banner over their pause button would take the player's taps, so it stays off them.
    AdSdk::BANNER_POSITION = AdBannerPosition::Top;
    // The strip height does double duty: BannerHasRoom accepts only views whose bannerStrip is
    // above zero, so a screen left out of this list gets no banner. The casts give the different
    // screen types one common element type for the list.
    for (QZView* view : {static_cast<QZView*>(uiHome.get()), static_cast<QZView*>(uiMenu.get()),
                         static_cast<QZView*>(uiLevel.get()), static_cast<QZView*>(uiSkin.get())})
        if (view) view->bannerStrip = float(SelfAdWrapper::BANNER_HEIGHT);
    if (auto* logic = AdLogicManager::Instance()) logic->Init(canvas.get());
    if (auto* ads = AdSdk::Instance()) {
        ads->HideBanner();
        // Evaluated whenever the ad code asks, so it follows the screens as they change; with no
        // live control the answer is no.
        ads->SetCheckShowBanner([] { return gUIControl && gUIControl->BannerHasRoom(); });
        ads->isPlayerRated = [] {
            auto* rate = RateController::Instance();
            return rate && rate->rated();
        };
        auto* setting = DataSetting::Instance();
        if (setting && !setting->GetGameSound()) ads->SetMute();
    }
    if (uiLoadingScene) {
        // The Ref is captured instead of a bare this, so a callback that arrives after the control
        // is gone reads it as empty and does nothing. The callback is set before Loading() starts,
        // so that completion cannot come without a receiver.
        Ref<UIControl> self = this;
        uiLoadingScene->SetLoadingCompleteCallback([self] {
            if (self) self->OnLoadingComplete();
        });
        uiLoadingScene->Loading();
    }
    mLoadingProgress = 10;
    co_await engine::NextFrame();

    // Step 2
    if (auto* config = DataConfig::Instance()) config->Init();
    if (uiMenu) uiMenu->InitWidgets();
    mLoadingProgress = 20;
    co_await engine::NextFrame();

    // Step 3
    InitLevelData();
    InitPackName();
    mLoadingProgress = 30;
    co_await engine::NextFrame();

    // Step 4
    if (uiHome) uiHome->InitWidgets();
    mLoadingProgress = 40;
    co_await engine::NextFrame();

    // Step 5
    if (uiSkin) uiSkin->InitWidgets();
    // If the sprites cannot be loaded, mSkins is left as it was and start-up goes on.
    if (auto skins = engine::Res().LoadAllSprites("Textures/Skin")) mSkins = *skins;
    mLoadingProgress = 50;
    co_await engine::NextFrame();

    // Step 6: the level list builds itself; awaited as part of this task so that it runs whether or not
    // the list's own object is active.
    if (uiLevel) co_await uiLevel->InitLevels();
    co_await engine::NextFrame();

    // Step 7
    mLoadingProgress = 60;
    co_await engine::NextFrame();

    // Step 8
    if (auto* pool = WidgetPool::Instance()) pool->Init();
    mLoadingProgress = 70;
    co_await engine::NextFrame();

    // Step 9
    if (uiGameEndless) uiGameEndless->InitWidgets();
    if (uiGameLevel) uiGameLevel->InitWidgets();
    mLoadingProgress = 80;
    co_await engine::NextFrame();

    // Step 10
    mLoadingProgress = 90;
    co_await engine::NextFrame();

    // Step 11
    {
        // The listeners hold the control weakly as well; a reward message that comes after its
        // destruction is ignored.
        Ref<UIControl> self = this;
        Messenger::AddListener(kVideoComplete, [self] {
            if (self) self->ShowAdsGetGift();
        });
        Messenger::AddListener(kDownloadComplete, [self] {
            if (self) self->ShowDownloadsGetGift();
        });
    }
    mLoadingProgress = 100;
    co_await engine::NextFrame();

    // Step 12
    if (auto* statistics = DataStatistics::Instance()) statistics->OpenApp();
    mStartUpFinished = true;
}

// Runs when the loading screen reports that it is done. With an editor wired, that takes the place
// of home: the method returns early, so neither home, nor its follow-up pop-ups, nor the music is
// started here.
void UIControl::OnLoadingComplete() {
    if (uiEdit) {
        uiEdit->Show(true);
        return;
    }
    if (uiHome) {
        Ref<UIControl> self = this;
        // Handed over before Show, so it is already in place whenever home finishes appearing.
        uiHome->SetAfterShowCallback([self] {
            if (self) self->AfterHomeShown();
        });
        uiHome->Show(true);
    }
    // Without a settings object the music defaults to on.
    auto* setting = DataSetting::Instance();
    ControlGameMusic(setting ? setting->GetGameMusic() : true);
}

// Play screens are tested first and win: if one is shown while a menu screen is still shown too,
// the answer is no. Otherwise one shown screen with a reserved strip is enough.
bool UIControl::BannerHasRoom() const {
    auto shown = [](const auto& view) { return view && view->IsShow(); };
    if (shown(uiGameLevel) || shown(uiGameEndless)) return false;
    for (QZView* view : {static_cast<QZView*>(uiHome.get()), static_cast<QZView*>(uiMenu.get()),
                         static_cast<QZView*>(uiLevel.get()), static_cast<QZView*>(uiSkin.get())})
        if (view && view->bannerStrip > 0 && view->IsShow()) return true;
    return false;
}

// Compares with the previous frame's answer and calls the ad code only on a change, not on every
// frame.
void UIControl::Update() {
    const bool room = BannerHasRoom();
    if (room == mBannerHadRoom) return;
    mBannerHadRoom = room;
    // Shown only once the game wants one (from home's first appearance on, AdSdk::showBanner).
    if (auto* ads = AdSdk::Instance()) room ? ads->DoShowBanner() : ads->DoHideBanner();
}

void UIControl::AfterHomeShown() {
    // The day is counted by the pop-up once it has shown and paid, not here.
    auto* login = DataLogin::Instance();
    // Builds the seven-day row: 2 for the days before the pending one, 1 for the pending day, 0
    // for those to come. A pending day of 3 gives 2, 2, 1, 0, 0, 0, 0. The row has seven entries,
    // so the day must not exceed 7; 0 means nothing is pending and no pop-up opens.
    if (const int days = login ? login->PendingLoginDay() : 0; days > 0) {
        std::vector<int> states(7, 0);
        for (int i = 0; i < days - 1; ++i) states[i] = 2;
        states[days - 1] = 1;
        ShowDailyLogin(states);
    }
    if (auto* logic = AdLogicManager::Instance()) logic->ShowUpgradeDialog(canvas.get());
    if (auto* ads = AdSdk::Instance()) ads->ShowBanner();
}

// ---------------------------------------------------------------- openers

template <class T>
T* UIControl::CreatePopup(Ref<T>& ref, const char* templateName) {
    if (ref) return nullptr;  // one at a time: the live one stays
    // Creates without showing, so that the caller can fill in its data before calling Show. The
    // reference is stored here and reads as empty again once the pop-up is destroyed, which is
    // what allows the next one to open. Null, from a live pop-up or a failed creation, tells the
    // caller to skip both steps.
    T* popup = UIDialog::Create<T>(canvas.get(), templateName);
    ref = popup;
    return popup;
}

// For pop-ups that need no data. Those that do call CreatePopup themselves and put their SetData
// or OnClickTab between creation and Show.
template <class T>
void UIControl::OpenPopup(Ref<T>& ref, const char* templateName) {
    if (T* popup = CreatePopup(ref, templateName)) popup->Show(true);
}

void UIControl::ShowDailyLogin(const std::vector<int>& states) {
    // CreatePopup would refuse a second copy anyway; the early test keeps the sound from playing
    // again for a pop-up that is already open. The win, lose and continue openers do the same.
    if (uiTipDailyLogin) return;
    if (auto* s = Sound()) s->PlayGameWin();
    if (auto* p = CreatePopup(uiTipDailyLogin, "UITipDailyLogin")) {
        p->SetStates(states);
        p->Show(true);
    }
}

void UIControl::ShowOption() { OpenPopup(uiOption, "UIOption"); }
void UIControl::ShowPause() { OpenPopup(uiPause, "UIPause"); }
void UIControl::ShowFreeGift() { OpenPopup(uiFreeGift, "UIFreeGift"); }
void UIControl::ShowQuest() { OpenPopup(uiQuest, "UIQuest"); }

void UIControl::ShowContinue() {
    // Each mode has its own reference and template; the reference is bound once, so the test and
    // the opening below work on the same one.
    Ref<UIFloatDialog>& ref = mGameMode != 0 ? uiLevelContinue : uiEndlessContinue;
    if (ref) return;
    if (auto* s = Sound()) s->PlayHitDeadLine();
    OpenPopup(ref, mGameMode != 0 ? "UILevelContinue" : "UIEndlessContinue");
}

void UIControl::ShowEndlessLose() {
    if (uiEndlessLose) return;
    if (auto* s = Sound()) s->PlayGameLose();
    OpenPopup(uiEndlessLose, "UIEndlessLose");
}

void UIControl::ShowLevelLose() {
    if (uiLevelLose) return;
    if (auto* s = Sound()) s->PlayGameLose();
    OpenPopup(uiLevelLose, "UILevelLose");
}

void UIControl::ShowLevelWin() {
    if (uiLevelWin) return;
    if (auto* s = Sound()) s->PlayGameWin();
    OpenPopup(uiLevelWin, "UILevelWin");
}

void UIControl::ShowRate() { OpenPopup(uiRate, "UITipRate"); }
void UIControl::ShowNoStars() { OpenPopup(uiNoStars, "UITipNoStars"); }

// If this pop-up is already open, the new confirmCallback is dropped without being called, and the
// live pop-up keeps its own data. ShowPayConfirm behaves the same way.
void UIControl::ShowSkinPayConfirm(int id, std::pair<std::string, int> price, int unlockKind,
                                   Callback<> confirmCallback) {
    if (auto* p = CreatePopup(uiSkinPayConfirm, "UITipSkinPayConfirm")) {
        p->SetData(id, price.first, price.second, unlockKind, std::move(confirmCallback));
        p->Show(true);
    }
}

void UIControl::ShowPayConfirm(const std::string& desc, int price, Callback<> confirmCallback) {
    if (auto* p = CreatePopup(uiPayConfirm, "UITipPayConfirm")) {
        p->SetData(desc, price, std::move(confirmCallback));
        p->Show(true);
    }
}

void UIControl::ShowGuide() {
    if (auto* p = CreatePopup(uiGuide, "UITipGuide")) {
        p->OnClickTab(0);
        p->Show(true);
    }
}

void UIControl::ShowUnlockStage(int star) {
    if (auto* p = CreatePopup(uiTipUnlock, "UITipUnlock")) {
        p->SetData(star);
        p->Show(true);
    }
}

void UIControl::ShowTipNewSkin(int themeid) {
    if (auto* p = CreatePopup(uiNewSkin, "UITipNewSkin")) {
        p->SetData(themeid);
        p->Show(true);
    }
}

// Shows the level the caller describes and leaves the selection untouched, unlike
// ShowTipGameLevelAuto, which first advances it.
void UIControl::ShowTipGameLevelManual(int levelid, int levelRank, const std::string& brickType, int colorful,
                                       const std::string& brickColor) {
    if (auto* p = CreatePopup(uiTipGameLevel, "UITipGameLevel")) {
        p->SetData(levelid, levelRank, brickType, colorful, brickColor);
        p->Show(true);
    }
}

void UIControl::ShowTipGameLevelAuto() {
    // The selection only moves on when the tip can open.
    if (uiTipGameLevel || !SetNextGameLevel()) return;
    // The fields now describe the new level: coming from id 305, the tip is given 306, with a rank
    // of 0.
    if (auto* p = CreatePopup(uiTipGameLevel, "UITipGameLevel")) {
        p->SetData(mGameModeId * 100 + mGameLevelId, 0, mGameLevelBrickType, mGameColorful, mGameLevelColorHex);
        p->Show(true);
    }
}

void UIControl::ShowPropsGuide() { OpenPopup(uiPropsGuide, "UITipPropsGuide"); }

void UIControl::ShowTipProp(int levelid) {
    if (auto* p = CreatePopup(uiTipProp, "UITipProp")) {
        p->SetData(levelid);
        p->Show(true);
    }
}

void UIControl::ShowDrag(int index) {
    if (auto* p = CreatePopup(uiDrag, "UITipDrag")) {
        p->OnClickTab(index);
        p->Show(true);
    }
}

void UIControl::ShowVideoAddStars() { OpenPopup(uiVideoAddHints, "UITipVideoAddHints"); }

void UIControl::ShowVideoUnavailable() {
    if (auto* p = CreatePopup(uiVideoUnavailable, "UITipVideoUnavailable")) {
        p->Show(true);
        // Counted only when the tip really opened, so repeated taps while it is up add no events.
        if (auto* analytics = AnalyticsManager::Instance()) analytics->OnEvent("TallyoClickToWatchVideo", "False");
    }
}

void UIControl::ShowGDPRDialog() { OpenPopup(uiGdprDialog, "UIGDPRConfirmDialog"); }

// ---------------------------------------------------------------- rewarded videos

void UIControl::ShowVideoOpen(bool special) {
    // A live opening pop-up means a video has already been asked for; a second request is ignored
    // before it reaches the ad code.
    if (uiVideoOpen) return;
    // Stays empty for an ordinary video, whose gift this class pays from the kVideoComplete
    // listener. A special video carries its own callback that leads to the gift.
    Callback<> finished;
    if (special) {
        Ref<UIControl> self = this;
        finished = [self] {
            if (self) self->ShowSpecialAdsGetGift();
        };
    }
    // A missing "video is opening" pop-up must not cost the player the video.
    if (auto* p = CreatePopup(uiVideoOpen, "UITipVideoOpen")) p->Show(true);
    if (auto* ads = AdSdk::Instance()) ads->ShowRewardedVideo(finished);
    if (auto* analytics = AnalyticsManager::Instance()) analytics->OnEvent("TallyoClickToWatchVideo", "True");
}

// Does nothing at all outside Android. There, a ready video is opened as a special one; a missing
// ad service counts the same as a video that is not ready.
void UIControl::OfferGiftVideo() {
    if (!engine::Platform::IsAndroid()) return;
    auto* ads = AdSdk::Instance();
    if (ads && ads->IsVideoReady())
        ShowVideoOpen(true);
    else
        ShowVideoUnavailable();
}

// For videos that pay for something other than coins: the caller's callback delivers it, and
// PayVideoGift is not involved. That callback runs even if the control has gone in the meantime;
// only closing the pop-up depends on the control. If an opening pop-up is live, the request is
// dropped and the callback never runs.
void UIControl::ShowVideoToPay(Callback<> videoFinishedCallback) {
    if (uiVideoOpen) return;
    Ref<UIControl> self = this;
    Callback<> finished = [self, videoFinishedCallback] {
        if (self) self->CloseVideoOpenNow();
        videoFinishedCallback();
    };
    if (auto* p = CreatePopup(uiVideoOpen, "UITipVideoOpen")) p->Show(true);
    if (auto* ads = AdSdk::Instance()) ads->ShowRewardedVideo(finished);
    if (auto* analytics = AnalyticsManager::Instance()) analytics->OnEvent("TallyoClickToWatchVideo", "True");
}

void UIControl::CloseVideoOpenNow() {
    // Closing destroys it at the end of the frame; until then the reference still reads live.
    if (uiVideoOpen && uiVideoOpen->IsShow()) uiVideoOpen->Close(false);
}

// The live gift pop-up also guards the payment: while ref is live, neither pop-up nor coins are
// given again. The ordinary and the special video share uiGetGiftAds, so if both paths fire for
// one video, the first pays 30 and the second returns here as long as the pop-up is up.
void UIControl::PayVideoGift(Ref<UITipGetGift>& ref, int amount) {
    if (ref) return;
    if (auto* s = Sound()) s->PlayGetGift();
    if (auto* p = CreatePopup(ref, "UITipGetGift")) {
        p->SetGiftText(amount);
        p->Show(true);
    }
    // The reward is paid even when the gift pop-up cannot be shown; the counters then refresh now.
    if (auto* user = DataUser::Instance()) user->AddUserCoins(amount);
    if (!ref) UpdateCoinsCount();
}

void UIControl::ShowAdsGetGift() {
    CloseVideoOpenNow();
    PayVideoGift(uiGetGiftAds, kVideoGiftCoins);
}

void UIControl::ShowSpecialAdsGetGift() {
    CloseVideoOpenNow();
    PayVideoGift(uiGetGiftAds, kVideoGiftCoins);
}

// Uses a reference of its own, so a download gift of 10 can be paid while the video gift is still
// on screen. There is no opening pop-up to close first.
void UIControl::ShowDownloadsGetGift() { PayVideoGift(uiGetGiftDownloads, kDownloadGiftCoins); }

// ---------------------------------------------------------------- effects

void UIControl::ShowBrickBreakEffect(engine::Vec3 position, engine::Color color) {
    // Effects are decoration: with no pool, or none to hand out, the call ends quietly. The same
    // holds for the other effect methods.
    auto* pool = WidgetPool::Instance();
    engine::Node* effect = pool ? pool->PopBrickBreakEffect() : nullptr;
    if (!effect) return;
    // Only x and y are used; the depth of the given position is dropped.
    effect->SetWorldPosition(position.xy());
    engine::ParticleBurst::SetStartColorAll(effect, color);
}

void UIControl::ShowAddBallBreakEffect(engine::Vec3 position) {
    auto* pool = WidgetPool::Instance();
    if (engine::Node* effect = pool ? pool->PopAddBallBreakEffect() : nullptr) effect->SetWorldPosition(position.xy());
}

void UIControl::ShowAddCoinBreakEffect(engine::Vec3 position) {
    auto* pool = WidgetPool::Instance();
    if (engine::Node* effect = pool ? pool->PopAddCoinBreakEffect() : nullptr) effect->SetWorldPosition(position.xy());
}

void UIControl::ShowFlyText(engine::Vec3 position, const std::string& text) {
    if (auto* fly = UIFlyText::Create(canvas.get())) fly->ShowFlyText(position, text);
}

void UIControl::ShowBomb(engine::Vec3 position) {
    if (auto* bomb = UIEFBomb::Create(canvas.get())) bomb->ShowBombAnimation(position);
}

void UIControl::ShowRowLaserEffect(engine::Vec3 position) {
    if (auto* laser = UIEFRowLaser::Create(canvas.get())) laser->ShowRowLaserAnimation(position);
}

void UIControl::ShowColumnEffect(engine::Vec3 position) {
    if (auto* laser = UIEFColumnLaser::Create(canvas.get())) laser->ShowColumnLaserAnimation(position);
}

// A cross is simply the row and the column laser started at the same point.
void UIControl::ShowCrossLaserEffect(engine::Vec3 position) {
    ShowRowLaserEffect(position);
    ShowColumnEffect(position);
}

// ---------------------------------------------------------------- automation

nlohmann::json UIControl::TopAnswer() const {
    nlohmann::json answer = nlohmann::json::object();
    auto* current = CurrentTopDialog::Instance();
    QZView* top = current ? current->GetCurrentTopDialog() : nullptr;
    // Both arms are turned into json explicitly, because a string and a null have no common type
    // for the conditional.
    answer["top"] = top ? nlohmann::json(top->ViewName()) : nlohmann::json(nullptr);
    nlohmann::json popups = nlohmann::json::object();
    // Every shown full-screen view with its pop-ups, and every pop-up that has pop-ups of its own.
    for (QZView* view : engine::E().FindComponentsOfType<QZView>()) {
        // A view counts as full-screen when it is neither of the two floating dialog types, so a
        // new kind of dialog that derives from neither would be listed as a screen.
        const bool fullScreen = !dynamic_cast<UIFloatDialog*>(view) && !dynamic_cast<QZFloatDialog*>(view);
        auto sons = view->LiveFloatSonDialogs();
        // A full-screen view is listed even with no pop-ups, as an empty array; a pop-up is listed
        // only if it has some. Home with one pop-up open thus gives a single entry for home
        // holding that one name.
        if (!fullScreen && sons.empty()) continue;
        nlohmann::json list = nlohmann::json::array();
        for (QZView* son : sons) list.push_back(son->ViewName());
        // Keyed by name, so of two views with the same name the later one replaces the earlier.
        popups[view->ViewName()] = std::move(list);
    }
    answer["popups"] = std::move(popups);
    return answer;
}

// The mode, pack, level and coins are there in every answer; the other parts appear only while
// their screen is active. Code reading it must check for "play" and "editor" first. If both play
// screens were active, the level screen would be the one reported.
nlohmann::json UIControl::StateAnswer() const {
    nlohmann::json a = {{"gameMode", mGameMode}, {"pack", mGameModeId}, {"level", mGameLevelId}, {"coins", CoinBalance()}};
    // The play part is there while a play screen is shown.
    if (uiGameLevel && uiGameLevel->node()->ActiveInHierarchy()) {
        a["play"] = uiGameLevel->StateAnswer();
        // The sprite the shooter's ball wears (the skin in use when the level started).
        if (UIShooterLevel* shooter = uiGameLevel->mShooter.get(); shooter && shooter->mBallFace && shooter->mBallFace->sprite)
            a["play"]["ballSprite"] = shooter->mBallFace->sprite->path;
    } else if (uiGameEndless && uiGameEndless->node()->ActiveInHierarchy()) {
        a["play"] = uiGameEndless->StateAnswer();
    }
    // Separate from the play part, so both can appear in one answer.
    if (uiEdit && uiEdit->node()->ActiveInHierarchy()) a["editor"] = uiEdit->StateAnswer();
    return a;
}

// Binds the canvas, level database and screens by name. The pop-up references are absent because
// CreatePopup fills them at run time. The strings are independent of the member names, so renaming
// a member does not rename its field.
void UIControl::Describe(engine::ComponentType<UIControl>& t) {
    t.Field("canvas", &UIControl::canvas);
    t.Field("canvasScaler", &UIControl::canvasScaler);
    t.Field("dbLevelManager", &UIControl::dbLevelManager);
    t.Field("uiLoadingScene", &UIControl::uiLoadingScene);
    t.Field("uiHome", &UIControl::uiHome);
    t.Field("uiMenu", &UIControl::uiMenu);
    t.Field("uiLevel", &UIControl::uiLevel);
    t.Field("uiSkin", &UIControl::uiSkin);
    t.Field("uiGameEndless", &UIControl::uiGameEndless);
    t.Field("uiGameLevel", &UIControl::uiGameLevel);
    t.Field("uiEdit", &UIControl::uiEdit);
}

PELLORIA_COMPONENT(UIControl);
