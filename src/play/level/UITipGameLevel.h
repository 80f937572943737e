#pragma once
// The level preview before playing.
//
// For now it keeps what the game controller hands it before showing; its own layout and buttons
// come with its screen.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"
#include <string>

class UITipGameLevel : public UIFloatDialog {
public:
    int mLevelId = 0;
    int mLevelRank = 0;
    std::string mBrickType;
    int mColorful = 0;
    std::string mBrickColor;

    void SetData(int levelId, int levelrank, const std::string& brickType, int color, const std::string& brickColor);

    static void Describe(engine::ComponentType<UITipGameLevel>& t) {
        UIFloatDialog::Describe(t);
    }
};
