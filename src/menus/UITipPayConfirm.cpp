#include "menus/UITipPayConfirm.h"

void UITipPayConfirm::SetData(const std::string& desc, int price, Callback<> confirmCallback) {
    if (mGoodsDesc) mGoodsDesc->SetText(desc);
    if (mPriceText) mPriceText->SetText(std::to_string(price));
    mPrice = price;
    mConfirmCallback = std::move(confirmCallback);
}

PELLORIA_COMPONENT(UITipPayConfirm);
