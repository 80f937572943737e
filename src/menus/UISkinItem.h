#pragma once
// One ball skin of the skin screen, in one of three looks: locked (with how it is got: coins, a video
// or a level), owned (tap to use), or in use.
#include <string>
#include <utility>
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "menus/UIItem.h"

class UISkinItem : public UIItem {
public:
    // How a locked skin is got.
    enum UnlockKind : int { ByVideo = 0, ByCoins = 1, ByLevel = 2 };

    // Name and price of every skin by number: above 0 coins, 0 a rewarded video, below 0 the level
    // (|price|) whose reward grants it.
    static const std::vector<std::pair<std::string, int>>& SkinTable();

    engine::Ref<engine::Node> mOpen, mSelected, mLock;
    engine::Ref<engine::Image> mOpenImgs, mSelectedImgs, mLockedImgs;
    engine::Ref<engine::Node> mPriceItem, mVideoItem, mLevelItem;
    engine::Ref<engine::Text> mPriceText, mLevelText;
    int mPrice = 0;
    int mId = 0;
    int mState = 0;
    bool mCanUpdate = false;
    std::vector<std::pair<std::string, int>> mPrices;
    bool mVideoUnlock = true;
    int mUnlockIndex = ByVideo;
    std::vector<engine::SpritePtr> mSuits;

    // Instantiates "Prefabs/UISkinItem" under parent; null when the template cannot be made.
    static UISkinItem* Create(engine::Node* parent);

    void Awake() override;
    void SetSuit();
    void SetData(int id);
    void UpdateData(int state);
    void UpdateState(bool show) override;
    // The owned look's button: puts the skin in use.
    void Select();
    void Unselect();
    // The locked look's button: the confirmation, then coins, a video or nothing (a level skin).
    void UnlockSkin();

    static void Describe(engine::ComponentType<UISkinItem>& t) {
        UIItem::Describe(t);
        t.Field("mOpen", &UISkinItem::mOpen);
        t.Field("mSelected", &UISkinItem::mSelected);
        t.Field("mLock", &UISkinItem::mLock);
        t.Field("mOpenImgs", &UISkinItem::mOpenImgs);
        t.Field("mSelectedImgs", &UISkinItem::mSelectedImgs);
        t.Field("mLockedImgs", &UISkinItem::mLockedImgs);
        t.Field("mPriceItem", &UISkinItem::mPriceItem);
        t.Field("mVideoItem", &UISkinItem::mVideoItem);
        t.Field("mLevelItem", &UISkinItem::mLevelItem);
        t.Field("mPriceText", &UISkinItem::mPriceText);
        t.Field("mlevelText", &UISkinItem::mLevelText);
        t.Handler("Select", &UISkinItem::Select);
        t.Handler("UnlockSkin", &UISkinItem::UnlockSkin);
    }

private:
    void EnsureTables();
    void ConfirmUnlock();
    void Redraw() {
        mCanUpdate = true;
        UpdateState(true);
    }
};
