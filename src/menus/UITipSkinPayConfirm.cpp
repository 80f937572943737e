#include "menus/UITipSkinPayConfirm.h"

void UITipSkinPayConfirm::SetData(int id, const std::string& name, int price, int unlockKind,
                                  Callback<> confirmCallback) {
    mId = id;
    mName = name;
    mPrice = price;
    mUnlockKind = unlockKind;
    mConfirmCallback = std::move(confirmCallback);
}

PELLORIA_COMPONENT(UITipSkinPayConfirm);
