#include "menus/UITipNewSkin.h"

#include "data/DataTheme.h"
#include "shell/UIControl.h"

void UITipNewSkin::SetData(int themeid) {
    mThemeId = themeid;
    if (mBallImage && gUIControl && themeid >= 0 && themeid < int(gUIControl->mSkins.size()))
        mBallImage->sprite = gUIControl->mSkins[size_t(themeid)];
}

void UITipNewSkin::Yes() {
    auto* themes = DataTheme::Instance();
    // Only a skin the player owns can be put in use.
    if (themes && themes->GetDataThemeState(mThemeId) != DataTheme::Locked) themes->SetDataTheme(mThemeId, DataTheme::InUse);
    Close(true);
}

PELLORIA_COMPONENT(UITipNewSkin);
