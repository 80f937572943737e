/*
 * Fills the level preview and leads from it to play. SetData parses the type and colour grids,
 * lights the stars and has BuildPreview create the cells. Scrolling and the play button stay off
 * until AfterShow, and NextLevel then jumps to the play screen.
 */
#include "play/level/UITipGameLevel.h"

#include <algorithm>

#include "data/DataCsvReader.h"
#include "engine/Log.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UIReviewItem.h"
#include "shell/UIControl.h"

// Expects a fresh dialog: the grids are appended to and BuildPreview adds cells without removing
// earlier ones.
void UITipGameLevel::SetData(int levelId, int levelrank, const std::string& brickType, int color,
                             const std::string& brickColor) {
    std::string error;
    if (auto types = DataCsvReader::SplitStrAndChangeToListInt(brickType, &error)) {
        mAllBrickType.insert(mAllBrickType.end(), types->begin(), types->end());
    } else {
        engine::LogWarning("UITipGameLevel: level " + std::to_string(levelId + 1) + " type grid unreadable: " + error);
    }
    auto colors = DataCsvReader::SplitStrAndChangeToListString(brickColor);
    mAllBrickColor.insert(mAllBrickColor.end(), colors.begin(), colors.end());
    mColorful = color;

    if (mlevelId) mlevelId->SetText("Stage  " + std::to_string(levelId + 1));
    for (auto& s : stars)
        if (s) s->SetActive(false);
    // Clamped to the icons present: a rank of 5 with three icons lights three, a negative one
    // none.
    const int lit = std::clamp(levelrank, 0, int(stars.size()));
    for (int i = 0; i < lit; ++i)
        if (stars[i]) stars[i]->SetActive(true);
    BuildPreview();
}

void UITipGameLevel::BuildPreview() {
    if (!UIBrickParent) return;
    for (size_t r = 0; r < mAllBrickType.size(); ++r) {
        const auto& row = mAllBrickType[r];
        if (row.size() != size_t(kColumns))
            engine::LogWarning("UITipGameLevel: row " + std::to_string(r) + " has " + std::to_string(row.size()) +
                               " cells");
        // Every row takes exactly one line of the grid, so a short or long row cannot shift the rest.
        for (int c = 0; c < kColumns; ++c) {
            // An 8-cell row is padded with one empty cell; a 10-cell row loses its last.
            const int type = c < int(row.size()) ? row[c] : 0;
            UIReviewItem* item = UIReviewItem::Create(UIBrickParent.get(), type);
            if (!item) continue;
            const std::string* colour = nullptr;
            // The colour grid is parsed separately and may be smaller than the type grid, so both
            // indexes are checked.
            if (r < mAllBrickColor.size() && size_t(c) < mAllBrickColor[r].size()) colour = &mAllBrickColor[r][c];
            item->InitColor(mColorful, colour ? *colour : std::string());
        }
    }
}

void UITipGameLevel::BeforeShow() {
    if (!mScroll) return;
    // Scrolling is locked and the content put back at its origin, so the preview appears from its
    // starting position.
    mScroll->vertical = false;
    if (mScroll->content) mScroll->content->SetAnchoredPosition({0, 0});
}

void UITipGameLevel::AfterShow() {
    mDialogButtonClickReady = true;
    if (mScroll) mScroll->vertical = true;
}

void UITipGameLevel::NextLevel() {
    if (!mDialogButtonClickReady) return;
    UIGameLevel* play = gUIControl ? gUIControl->uiGameLevel.get() : nullptr;
    if (!play) {
        engine::LogWarning("UITipGameLevel: no level play screen to jump to");
        return;
    }
    // Cleared only once a screen is found, so a second tap cannot start another jump, while a
    // failed tap leaves the button working.
    mDialogButtonClickReady = false;
    // Held as a Ref and tested in the callback, since the screen is used only after the jump.
    engine::Ref<UIGameLevel> screen = play;
    SetAfterJumpToCallback([screen] {
        if (screen) screen->GameBackHome();
    });
    JumpTo(play);
}

PELLORIA_COMPONENT(UITipGameLevel);
