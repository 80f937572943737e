#pragma once
// One prop button of the level tools bar. It only shows which face is active (locked, buy, use from
// stock), the blocking overlay and the tap feedback; the play screen owns the taps.
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"

class UIPropManage : public engine::Component {
public:
    static constexpr const char* kFreeText = "<color=#FBE8AEFF>Free</color>";

    // ---- scene references
    engine::Ref<engine::Node> mExchangeGameObject;  // the use-from-stock face
    engine::Ref<engine::Text> mExchangeText;         // the stock count, or Free
    engine::Ref<engine::Node> mBuyGameObject;        // the buy face
    engine::Ref<engine::TweenAnimation> mBuyTipAnimation;
    engine::Ref<engine::Node> mForbidGameObject;     // the blocking overlay
    engine::Ref<engine::Node> mForbidOpen;           // the locked face
    engine::Ref<engine::TweenAnimation> mForbidTipAnimation;

    // The prop costs nothing in this level (the level that unlocks it, played for the first time).
    bool isForFree = false;

    // Faces at the start of a level: stock, the prop's open level, the level number played and the
    // player's frontier level number.
    void UpdateState(int exchangeChanceAfter, int openlevel, int currentlevelid, int currentfinishlevel,
                     bool isFirstPlay);
    // After a use from stock, with the stock left.
    void Exchange(int exchangeChanceAfter);
    // After a purchase.
    void Buy();
    // A tap on the locked face.
    void ForbidTip();
    void SetForbidVisual(bool isShow);

    bool GetIsForFree() const { return isForFree; }

    static void Describe(engine::ComponentType<UIPropManage>& t) {
        t.Field("mExchangeGameObject", &UIPropManage::mExchangeGameObject);
        t.Field("mExchangeText", &UIPropManage::mExchangeText);
        t.Field("mBuyGameObject", &UIPropManage::mBuyGameObject);
        t.Field("mBuyTipAnimation", &UIPropManage::mBuyTipAnimation);
        t.Field("mForbidGameObject", &UIPropManage::mForbidGameObject);
        t.Field("mForbidOpen", &UIPropManage::mForbidOpen);
        t.Field("mForbidTipAnimation", &UIPropManage::mForbidTipAnimation);
    }

private:
    static void SetShown(const engine::Ref<engine::Node>& n, bool on);
    static void SetShown(const engine::Ref<engine::TweenAnimation>& a, bool on);
    void SetStockText(const std::string& text);
};
