#pragma once
// The level preview before playing: the stage number, the stars already won and the level's layout,
// one small cell per grid cell, in a scroll view. Play jumps to the level play screen.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "shell/UIFloatDialog.h"

class UITipGameLevel : public UIFloatDialog {
public:
    static constexpr int kColumns = 9;

    engine::Ref<engine::Text> mlevelId;
    // The star icons, lit from the first.
    std::vector<engine::Ref<engine::Node>> stars;
    engine::Ref<engine::ScrollView> mScroll;
    // Parent of the preview cells; a layout group of the template places them.
    engine::Ref<engine::Node> UIBrickParent;
    std::vector<std::vector<int>> mAllBrickType;
    std::vector<std::vector<std::string>> mAllBrickColor;
    int mColorful = 0;
    bool mDialogButtonClickReady = false;

    // levelId = pack x 100 + index; levelrank = stars to light; the type and colour grids as stored in
    // the level record. A grid that cannot be read shows an empty preview (logged).
    void SetData(int levelId, int levelrank, const std::string& brickType, int color, const std::string& brickColor);
    void BeforeShow() override;
    void AfterShow() override;
    // The play button: once the preview has appeared, jumps to the level play screen, which clears what
    // is left of an earlier level first.
    void NextLevel();

    static void Describe(engine::ComponentType<UITipGameLevel>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mlevelId", &UITipGameLevel::mlevelId);
        t.Field("stars", &UITipGameLevel::stars);
        t.Field("mScroll", &UITipGameLevel::mScroll);
        t.Field("UIBrickParent", &UITipGameLevel::UIBrickParent);
        t.Handler("NextLevel", &UITipGameLevel::NextLevel);
    }

private:
    void BuildPreview();
};
