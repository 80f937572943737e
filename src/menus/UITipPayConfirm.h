#pragma once
// Confirms a payment in coins (props, skipping a level, continuing).
//
// For now it shows and keeps what it is given; paying comes with its screen.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"
#include <string>

class UITipPayConfirm : public UIFloatDialog {
public:
    engine::Ref<engine::Text> mGoodsDesc, mPriceText;
    int mPrice = 0;
    Callback<> mConfirmCallback;

    void SetData(const std::string& desc, int price, Callback<> confirmCallback);

    static void Describe(engine::ComponentType<UITipPayConfirm>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mGoodsDesc", &UITipPayConfirm::mGoodsDesc);
        t.Field("mPriceText", &UITipPayConfirm::mPriceText);
    }
};
