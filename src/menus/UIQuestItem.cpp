/*
 * Turns a quest number and the count of finished levels into one row's title, text, bar and done
 * mark. Awake fills the title and threshold table that SetData reads, and the done flag left
 * behind is what the quest pop-up adds up.
 */
#include "menus/UIQuestItem.h"

#include <algorithm>

#include "engine/Template.h"

UIQuestItem* UIQuestItem::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UIQuestItem", parent);
    if (!n) return nullptr;  // the loader has said why
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    auto* item = n->GetComponent<UIQuestItem>();
    if (!item) engine::Node::Destroy(n);
    return item;
}

// Must run before SetData; until then the thresholds are 0 and the bar width would divide by zero.
void UIQuestItem::Awake() {
    static constexpr std::array<int, kQuestCount> kThresholds = {20, 50, 100, 200, 300, 400,
                                                                  500, 600, 700, 800, 900, 1000};
    for (int i = 0; i < kQuestCount; ++i) {
        const int n = kThresholds[size_t(i)];
        mTitles[size_t(i)] = {"(Solve  " + std::to_string(n) + "  Levels)", n};
    }
}

void UIQuestItem::SetData(int id, int finishLevel) {
    // An unknown id leaves the row as it was.
    if (id < 0 || id >= kQuestCount) return;
    mId = id;
    const auto& [title, threshold] = mTitles[size_t(id)];
    if (mQuestName) mQuestName->SetText(title);
    const bool done = finishLevel >= threshold;
    currentProcess = done ? 1 : 0;
    if (mComplete) mComplete->SetActive(done);
    if (mUnComplete) mUnComplete->SetActive(!done);
    // The shown count stops at the threshold; a damaged negative count shows as none.
    const int shown = done ? threshold : std::max(0, finishLevel);
    if (mProcessText) mProcessText->SetText(std::to_string(shown) + "/" + std::to_string(threshold));
    if (mProcessTransform) {
        const engine::Vec2 size = mProcessTransform->Size();
        // Only the width changes: 40 levels towards 100 give 350 * 40 / 100 = 140.
        mProcessTransform->SetSize({kBarWidth * float(shown) / float(threshold), size.y});
    }
}

PELLORIA_COMPONENT(UIQuestItem);
