/*
 * Shows one level from copies of its catalogue row and progress record, which the click and the
 * star replay use later. Cells are recycled, so UpdateData has to reset whatever the previous
 * level left behind, including a running star animation. OnClick checks the row before handing it
 * to gUIControl, and ShowStarsAnimation hides the earned stars and brings them back in a task.
 */
#include "menus/UILevelItem.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/Define.h"
#include "data/LevelValidation.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/TweenAnimation.h"
#include "shell/UIControl.h"

using engine::Node;

namespace {
void SetShown(const engine::Ref<Node>& n, bool on) {
    if (n) n->SetActive(on);
}
}  // namespace

UILevelItem* UILevelItem::Create(Node* parent) {
    Node* n = engine::Instantiate("Prefabs/UILevelItem", parent);
    if (!n) return nullptr;  // the loader has said why
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    auto* item = n->GetComponent<UILevelItem>();
    // An instance without the component is of no use to the caller, so it is removed instead of
    // being left under parent.
    if (!item) Node::Destroy(n);
    return item;
}

void UILevelItem::UpdateData(const DataGameLevel& dataLevelAchievement, const DataLevel& dataLevel) {
    mDataLevelAchievement = dataLevelAchievement;
    mDataLevel = dataLevel;
    mId = dataLevel.level_id;
    if (mIdText) mIdText->SetText(std::to_string(mId + 1));

    // The path: rows of five, left to right then right to left, down at the end of each row.
    const int n = (mId + 1) % 10;
    const bool lastOfPack = (mId + 1) % 100 == 0;
    // Level 7 gives n = 7 and a left arrow, and level 10 gives 0 and a down arrow. Level 100 also
    // gives 0 but ends its pack, so it has no arrow.
    SetShown(mRightArrow, n >= 1 && n <= 4);
    SetShown(mLeftArrow, n >= 6 && n <= 9);
    SetShown(mDownArrow, n == 5 || (n == 0 && !lastOfPack));

    // A cell taken back from the pool may have been left mid-animation.
    StopTask(mStarsTask);
    // The task is stopped before this loop, or it could switch a star on again for the new level.
    // Completing a playing tween leaves the star in its final look, which matters because the code
    // below shows stars without playing them.
    for (auto& star : mStars) {
        if (!star) continue;
        if (auto* anim = star->GetComponent<engine::TweenAnimation>(); anim && anim->IsPlaying()) anim->Complete();
        star->SetActive(false);
    }

    // Colour picks one of two sets of three nodes and the state picks within it; the other set is
    // hidden, since a recycled cell may have used it.
    const bool colorful = dataLevel.level_colorful == 1;
    const int state = dataLevelAchievement.level_state;
    SetShown(mLock, !colorful && state == Define::isLock);
    SetShown(mOpen, !colorful && state == Define::unLock);
    SetShown(mComplete, !colorful && state == Define::isFinish);
    SetShown(mLock_Color, colorful && state == Define::isLock);
    SetShown(mOpen_Color, colorful && state == Define::unLock);
    SetShown(mComplete_Color, colorful && state == Define::isFinish);
    if (state == Define::isFinish) {
        // Limited by the record, by three and by the nodes present, so a record of 5 stars with
        // three nodes shows 3. A negative count shows none.
        const int stars = std::min({dataLevelAchievement.level_star, 3, int(mStars.size())});
        for (int i = 0; i < stars; ++i) SetShown(mStars[i], true);
    }
}

void UILevelItem::OnClick() {
    if (!gUIControl) return;
    // A row that cannot be played is refused, never opened as an empty board.
    if (std::vector<std::string> problems = LevelRowProblems(mDataLevel); !problems.empty()) {
        engine::LogError("UILevelItem: level " + std::to_string(mDataLevel.level_id + 1) + " cannot be played (" +
                         problems[0] + ")");
        return;
    }
    gUIControl->mGameMode = 1;
    gUIControl->SetCurrentGameLevel(mDataLevel);
    gUIControl->ShowTipGameLevelManual(mDataLevel.level_id, mDataLevelAchievement.level_star, mDataLevel.brick_type,
                                       mDataLevel.level_colorful, mDataLevel.brick_colorhex);
}

// UpdateData has already shown the earned stars, so they are hidden here before the task reveals
// them in turn.
void UILevelItem::ShowStarsAnimation(Callback<> finishcallback) {
    const int count = std::min({mDataLevelAchievement.level_star, 3, int(mStars.size())});
    for (int i = 0; i < count; ++i) SetShown(mStars[i], false);
    if (count <= 0) return;
    // Two replays would drive the same stars, so an earlier one is stopped and does not get to its
    // callback.
    StopTask(mStarsTask);
    mStarsTask = StartTask(StarsAnimation(count, std::move(finishcallback)));
}

engine::Task UILevelItem::StarsAnimation(int count, Callback<> finishcallback) {
    for (int i = 0; i < count; ++i) {
        co_await engine::NextFrame();
        Node* star = mStars[i].get();
        if (!star) continue;
        star->SetActive(true);
        if (auto* anim = star->GetComponent<engine::TweenAnimation>()) {
            anim->Restart();
            // Holds the next star back until this tween ends: three half-second tweens take about
            // 1.5 seconds, plus a frame per star. A star without a tween appears with no such
            // wait.
            co_await engine::WaitSeconds(anim->GetDuration());
        }
    }
    finishcallback();
}

PELLORIA_COMPONENT(UILevelItem);
