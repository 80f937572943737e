/*
 * Switches each of four prop pictures on or off by comparing the given level with that prop's open
 * level, so props sharing an open level show together.
 */
#include "play/level/UITipProp.h"

#include "data/DataProps.h"

void UITipProp::SetData(int level) {
    mLevel = level;
    auto show = [level](const engine::Ref<engine::Node>& picture, int openLevel) {
        if (picture) picture->SetActive(level == openLevel);
    };
    show(mCutValue, DataProps::cutvalueLevelOpen);
    show(mCutRow, DataProps::cutrowLevelOpen);
    show(mAddBall, DataProps::addballLevelOpen);
    show(mDoubleLife, DataProps::doublelifeLevelOpen);
}

PELLORIA_COMPONENT(UITipProp);
