#pragma once
// The quest pop-up: twelve milestones of completed levels, built fresh each time it opens, and how
// many are done.
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "menus/UIQuestItem.h"
#include "shell/UIFloatDialog.h"

class UIQuest : public UIFloatDialog {
public:
    engine::Ref<engine::Node> mParent;
    engine::Ref<engine::Text> mTotalProcess;
    std::vector<engine::Ref<UIQuestItem>> mQuestItemLists;

    void BeforeShow() override;

    static void Describe(engine::ComponentType<UIQuest>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mParent", &UIQuest::mParent);
        t.Field("mTotalProcess", &UIQuest::mTotalProcess);
    }
};
