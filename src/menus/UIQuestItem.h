#pragma once
// One quest row: a milestone of completed levels, its progress text and bar, and a done or not-yet look.
// Quests carry no reward.
#include <array>
#include <string>
#include <utility>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"

class UIQuestItem : public engine::Component {
public:
    static constexpr int kQuestCount = 12;
    // Full width of the progress bar.
    static constexpr float kBarWidth = 350.0f;

    engine::Ref<engine::Text> mQuestName, mProcessText;
    engine::Ref<engine::Node> mProcessTransform;
    engine::Ref<engine::Node> mComplete, mUnComplete;
    // Title and threshold of each quest.
    std::array<std::pair<std::string, int>, kQuestCount> mTitles;
    int mId = 0;
    // 1 when complete, else 0.
    int currentProcess = 0;

    // Instantiates "Prefabs/UIQuestItem" under parent at local position zero, scale one; null when the
    // template cannot be made.
    static UIQuestItem* Create(engine::Node* parent);

    void Awake() override;
    void SetData(int id, int finishLevel);
    int GetCurrentAchievement() const { return currentProcess; }

    static void Describe(engine::ComponentType<UIQuestItem>& t) {
        t.Field("mQuestName", &UIQuestItem::mQuestName);
        t.Field("mProcessText", &UIQuestItem::mProcessText);
        t.Field("mProcessTransform", &UIQuestItem::mProcessTransform);
        t.Field("mComplete", &UIQuestItem::mComplete);
        t.Field("mUnComplete", &UIQuestItem::mUnComplete);
    }
};
