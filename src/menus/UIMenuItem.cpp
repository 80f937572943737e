/*
 * Shows one pack: UpdateData stores the mode and fills the texts and the unlock bar, while
 * UpdateState, driven by the scroll list, picks the lock, open or complete decoration from that
 * stored mode.
 */
#include "menus/UIMenuItem.h"

#include <string>

#include "data/Define.h"
#include "engine/Template.h"
#include "shell/UIControl.h"

UIMenuItem* UIMenuItem::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UIMenuItem", parent);
    if (!n) return nullptr;  // the loader has said why
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    auto* item = n->GetComponent<UIMenuItem>();
    if (!item) engine::Node::Destroy(n);
    return item;
}

void UIMenuItem::UpdateData(const DataGameMode& dataGameMode, int star, int finishLevel) {
    mFinishLevel = finishLevel;
    mDataGameMode = dataGameMode;
    const int id = dataGameMode.mode_id;
    if (mTitleText && gUIControl && id >= 0 && id < int(gUIControl->mPacksName.size()))
        mTitleText->SetText(gUIControl->mPacksName[id]);
    if (mStarProgressText)
        mStarProgressText->SetText(std::to_string(star) + "/" + std::to_string(dataGameMode.mode_levels.size() * 3));
    // Pack id ends at level (id + 1) * 100, so for id 2 with 150 levels finished the bar is 150 /
    // 300, half full.
    if (mUnlockProgress) mUnlockProgress->SetFillAmount(float(finishLevel) / float(id * 100 + 100));
}

void UIMenuItem::UpdateState(bool show) {
    // An item out of view keeps its last look.
    if (!show) return;
    if (mContent) mContent->SetActive(true);
    const int state = mDataGameMode.mode_state;
    if (mLock) mLock->SetActive(state == Define::isLock);
    if (mOpen) mOpen->SetActive(state == Define::unLock);
    if (mComplete) mComplete->SetActive(state == Define::isFinish);
}

void UIMenuItem::OnClick() {
    if (!mOnClickCallback) return;
    // Set before the callback, so the screen it opens already finds this pack selected.
    if (gUIControl) gUIControl->mGameModeId = mDataGameMode.mode_id;
    mOnClickCallback();
}

PELLORIA_COMPONENT(UIMenuItem);
