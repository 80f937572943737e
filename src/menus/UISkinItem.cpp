/*
 * Shows one ball skin as locked, owned or in use, and carries out its selection and unlocking.
 * SetData must come first, since it fixes the number, sprite and price that the later steps read.
 * UpdateData then only records a state, and UpdateState(true) draws it once the item is in view. A
 * tap on a locked skin runs UnlockSkin, then ConfirmUnlock after the confirmation. Coin and video
 * unlocks both end in Select, which stores the skin as in use and tells the skin screen.
 */
#include "menus/UISkinItem.h"

#include <cstdlib>

#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "data/Payments.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "menus/UISkin.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/UIControl.h"

// A skin's number is its position here. The same number indexes the sprites and is passed to
// DataTheme and the payment, so an entry inserted in the middle would renumber every later skin.
const std::vector<std::pair<std::string, int>>& UISkinItem::SkinTable() {
    static const std::vector<std::pair<std::string, int>> table = {
        {"Dadod", 0},          {"Pink Ball", 0},      {"Orange Ball", 50},      {"BasketBall", -10},
        {"BaseBall", 100},     {"Tennis Ball", 100},  {"Little Bird", -70},     {"Little Bear", 0},
        {"Sheep", 200},        {"Halloween", -110},   {"Monster", 250},         {"Ghost", 250},
        {"Strawberry", -210},  {"Orange", 0},         {"Lemon", 0},             {"PokeBall", -310},
        {"Blue PokeBall", 0},  {"Yellow PokeBall", 0}, {"Cookie", -410},        {"Candy", 300},
        {"Cake", 0},           {"Captain", -510},     {"Batman", 400},          {"Superman", 0},
        {"Emoji X", 0},        {"Emoji Y", 0},        {"Emoji Z", 0},           {"Fan", -610},
        {"Tai Chi", 500},      {"Gold", 500},         {"Pig", 0},               {"Raccoon", 600},
        {"Sea Lion", 600},     {"Tiger", -710},       {"Zebra", 800},           {"Giraffe", 800},
        {"Blue Bubble", 0},    {"Pink Bubble", 1000}, {"Yellow Bubble", 1000},
    };
    return table;
}

UISkinItem* UISkinItem::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UISkinItem", parent);
    if (!n) return nullptr;  // the loader has said why
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    auto* item = n->GetComponent<UISkinItem>();
    // Without the component the copy is useless, so it is destroyed rather than left as an empty
    // child of parent.
    if (!item) engine::Node::Destroy(n);
    return item;
}

void UISkinItem::Awake() { EnsureTables(); }

// Each table is filled only while empty, so Awake and SetSuit can both call this in either order.
// If no sprites are found, mSuits stays empty and the next call tries again.
void UISkinItem::EnsureTables() {
    if (mPrices.empty()) mPrices = SkinTable();
    if (!mSuits.empty()) return;
    if (gUIControl && !gUIControl->mSkins.empty()) mSuits = gUIControl->mSkins;
    else if (auto skins = engine::Res().LoadAllSprites("Textures/Skin")) mSuits = *skins;
}

void UISkinItem::SetSuit() {
    EnsureTables();
    // A number outside the table gets price 0 and so counts as a video skin here, but UnlockSkin
    // turns such numbers away.
    mPrice = mId >= 0 && mId < int(mPrices.size()) ? mPrices[size_t(mId)].second : 0;
    // The sign picks the way: Orange Ball at 50 is ByCoins, BasketBall at -10 is ByLevel with "10"
    // as its label, and Lemon at 0 is ByVideo.
    mUnlockIndex = mPrice == 0 ? ByVideo : mPrice < 0 ? ByLevel : ByCoins;
    engine::SpritePtr sprite = mId >= 0 && mId < int(mSuits.size()) ? mSuits[size_t(mId)] : nullptr;
    // Each skin at its sprite's own size, the one in use a little smaller inside its ring.
    for (const auto& img : {mOpenImgs, mSelectedImgs, mLockedImgs}) {
        if (!img) continue;
        img->sprite = sprite;
        // The size is taken from the sprite, so the sprite has to be assigned first.
        img->SetNativeSize();
    }
    if (mSelectedImgs) mSelectedImgs->node()->SetLocalScale(0.8f);
    const std::string price = std::to_string(std::abs(mPrice));
    if (mPriceText) mPriceText->SetText(price);
    if (mLevelText) mLevelText->SetText(price);
}

void UISkinItem::SetData(int id) {
    mId = id;
    SetSuit();
}

// Nothing is redrawn here; the flag makes the next UpdateState(true) apply the state.
void UISkinItem::UpdateData(int state) {
    mState = state;
    mCanUpdate = true;
}

// Hiding leaves mCanUpdate alone, so a state set while the item is out of view is drawn when it
// returns.
void UISkinItem::UpdateState(bool show) {
    if (!show) {
        if (mContent) mContent->SetActive(false);
        return;
    }
    if (mContent) mContent->SetActive(true);
    if (!mCanUpdate) return;
    const bool locked = mState == DataTheme::Locked;
    const bool owned = mState == DataTheme::Owned;
    if (mOpen) mOpen->SetActive(owned);
    // Any state other than Locked and Owned gets the in-use look.
    if (mSelected) mSelected->SetActive(!locked && !owned);
    if (mLock) mLock->SetActive(locked);
    if (locked) {
        mUnlockIndex = mPrice == 0 ? ByVideo : mPrice < 0 ? ByLevel : ByCoins;
        if (mVideoItem) mVideoItem->SetActive(mUnlockIndex == ByVideo);
        if (mLevelItem) mLevelItem->SetActive(mUnlockIndex == ByLevel);
        if (mPriceItem) mPriceItem->SetActive(mUnlockIndex == ByCoins);
    }
    mCanUpdate = false;
}

// The new state is stored and drawn before the screen is told, which then turns the previously
// used skin into an owned one.
void UISkinItem::Select() {
    if (auto* themes = DataTheme::Instance()) themes->SetDataTheme(mId, DataTheme::InUse);
    mState = DataTheme::InUse;
    Redraw();
    if (gUIControl && gUIControl->uiSkin) gUIControl->uiSkin->UpdateSelectedItem(this);
}

// Changes this item's state and look only; DataTheme is not written here.
void UISkinItem::Unselect() {
    mState = DataTheme::Owned;
    Redraw();
}

void UISkinItem::UnlockSkin() {
    if (!gUIControl || mId < 0 || mId >= int(mPrices.size())) return;
    // The confirmation may outlast this item, so the callback holds a Ref and checks it before
    // use.
    engine::Ref<UISkinItem> self = this;
    gUIControl->ShowSkinPayConfirm(mId, mPrices[size_t(mId)], mUnlockIndex, [self] {
        if (self) self->ConfirmUnlock();
    });
}

void UISkinItem::ConfirmUnlock() {
    // A skin got meanwhile (a second tap, a level reward) is not paid for again.
    if (auto* themes = DataTheme::Instance(); themes && themes->GetDataThemeState(mId) != DataTheme::Locked) return;
    // Events count skins from 1, so skin 0 is reported as "1".
    const std::string event = std::to_string(mId + 1);
    switch (mUnlockIndex) {
        case ByCoins: {
            // The coins and the skin land in one commit.
            if (!payments::BuySkin(mId, mPrice)) return;
            if (gUIControl) gUIControl->UpdateCoinsCount();
            Select();
            if (auto* a = AnalyticsManager::Instance()) a->OnEvent("BallSkinUnlocked", event);
            break;
        }
        case ByVideo: {
            if (!gUIControl) return;
            engine::Ref<UISkinItem> self = this;
            // Nothing is unlocked at this point; the skin is granted only when the callback runs.
            gUIControl->ShowVideoToPay([self, event] {
                if (!self) return;
                self->mVideoUnlock = false;
                self->Select();
                if (auto* a = AnalyticsManager::Instance()) a->OnEvent("BallSkinUnlocked", event);
            });
            break;
        }
        default:
            break;  // a level skin comes with the level's reward
    }
}

PELLORIA_COMPONENT(UISkinItem);
