/*
 * Switches the tip's pages using the helper shared with UITipGuide.
 */
#include "menus/UITipDrag.h"

#include "menus/UITipGuide.h"

void UITipDrag::OnClickTab(int index) { ShowTabPage(mTabs, index, "UITipDrag"); }

PELLORIA_COMPONENT(UITipDrag);
