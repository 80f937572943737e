#pragma once
// One cell of the level list: the level's number, its state and stars, and the path arrow towards
// the next level. Colourful levels have their own state looks.
#include <vector>

#include "data/DataLevel.h"
#include "data/DataProgress.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/Callback.h"

class UILevelItem : public engine::Component {
public:
    engine::Ref<engine::Text> mIdText;
    engine::Ref<engine::Node> mDownArrow, mLeftArrow, mRightArrow;
    engine::Ref<engine::Node> mOpen, mComplete, mLock;
    engine::Ref<engine::Node> mOpen_Color, mComplete_Color, mLock_Color;
    // Three stars, each with a tween animation that shows it when played forward.
    std::vector<engine::Ref<engine::Node>> mStars;
    int mId = 0;  // level_id: 0-based, over the whole catalogue
    DataLevel mDataLevel;
    DataGameLevel mDataLevelAchievement;

    // Instantiates "Prefabs/UILevelItem" under parent; null when the template cannot be made.
    static UILevelItem* Create(engine::Node* parent);

    void UpdateData(const DataGameLevel& dataLevelAchievement, const DataLevel& dataLevel);
    // Selects the level and opens its preview; the level's state is not tested here.
    void OnClick();
    // Plays the earned stars again one by one, then runs the callback (not at all without stars).
    void ShowStarsAnimation(Callback<> finishcallback);
    bool StarsAnimationRunning() const { return mStarsTask.IsRunning(); }

    static void Describe(engine::ComponentType<UILevelItem>& t) {
        t.Field("mIdText", &UILevelItem::mIdText);
        t.Field("mDownArrow", &UILevelItem::mDownArrow);
        t.Field("mLeftArrow", &UILevelItem::mLeftArrow);
        t.Field("mRightArrow", &UILevelItem::mRightArrow);
        t.Field("mOpen", &UILevelItem::mOpen);
        t.Field("mComplete", &UILevelItem::mComplete);
        t.Field("mLock", &UILevelItem::mLock);
        t.Field("mOpen_Color", &UILevelItem::mOpen_Color);
        t.Field("mComplete_Color", &UILevelItem::mComplete_Color);
        t.Field("mLock_Color", &UILevelItem::mLock_Color);
        t.Field("mStars", &UILevelItem::mStars);
        t.Handler("OnClick", &UILevelItem::OnClick);
    }

private:
    engine::Task StarsAnimation(int count, Callback<> finishcallback);
    engine::TaskHandle mStarsTask;
};
