/*
 * Switches guide pages and holds their scroll views disabled from Awake until AfterShow.
 */
#include "menus/UITipGuide.h"

#include <string>

#include "engine/Log.h"

void ShowTabPage(const std::vector<engine::Ref<engine::Node>>& pages, int index, const char* owner) {
    for (auto& page : pages)
        if (page) page->SetActive(false);
    // Every page is already hidden here, so a null entry, like an index out of range, leaves none
    // showing and logs a warning.
    if (index < 0 || index >= int(pages.size()) || !pages[index]) {
        engine::LogWarning(std::string(owner) + ": no page " + std::to_string(index));
        return;
    }
    pages[index]->SetActive(true);
}

void UITipGuide::OnClickTab(int index) { ShowTabPage(mTabs, index, "UITipGuide"); }

void UITipGuide::Awake() {
    UIFloatDialog::Awake();
    for (auto& scroll : mScrollRects)
        if (scroll) scroll->SetEnabled(false);
}

void UITipGuide::AfterShow() {
    for (auto& scroll : mScrollRects)
        if (scroll) scroll->SetEnabled(true);
}

PELLORIA_COMPONENT(UITipGuide);
