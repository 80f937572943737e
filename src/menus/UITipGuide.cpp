#include "menus/UITipGuide.h"

void UITipGuide::OnClickTab(int index) {
    for (auto& page : mTabs)
        if (page) page->SetActive(false);
    if (index >= 0 && index < int(mTabs.size()) && mTabs[index]) mTabs[index]->SetActive(true);
}

PELLORIA_COMPONENT(UITipGuide);
