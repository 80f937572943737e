#include "menus/UIQuest.h"

#include <string>

#include "data/DataProgress.h"

void UIQuest::BeforeShow() {
    auto* progress = DataProgress::Instance();
    const int completed = progress ? progress->GetAllGameLevelCompleteProgress() : 0;
    // A pop-up is shown once (it is destroyed on close), but a second show must not add rows twice.
    for (auto& item : mQuestItemLists)
        if (item) engine::Node::Destroy(item->node());
    mQuestItemLists.clear();
    int done = 0;
    for (int id = 0; id < UIQuestItem::kQuestCount && mParent; ++id) {
        UIQuestItem* item = UIQuestItem::Create(mParent.get());
        if (!item) break;
        item->node()->SetName("Quest" + std::to_string(id));
        item->SetData(id, completed);
        done += item->GetCurrentAchievement();
        mQuestItemLists.emplace_back(item);
    }
    if (mTotalProcess) mTotalProcess->SetText(std::to_string(done));
}

PELLORIA_COMPONENT(UIQuest);
