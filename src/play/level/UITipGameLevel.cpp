#include "play/level/UITipGameLevel.h"

void UITipGameLevel::SetData(int levelId, int levelrank, const std::string& brickType, int color,
                             const std::string& brickColor) {
    mLevelId = levelId;
    mLevelRank = levelrank;
    mBrickType = brickType;
    mColorful = color;
    mBrickColor = brickColor;
}

PELLORIA_COMPONENT(UITipGameLevel);
