#pragma once
// Confirms a payment in coins (props, skipping a level, continuing). The pop-up only checks the
// balance: the confirm callback runs once the pop-up has closed and takes the coins itself.
#include <string>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"

class UITipPayConfirm : public UIFloatDialog {
public:
    engine::Ref<engine::Text> mGoodsDesc, mPriceText;
    int mPrice = 0;
    Callback<> mConfirmCallback;

    // Shows the description and the price; remembers both with the callback.
    void SetData(const std::string& desc, int price, Callback<> confirmCallback);
    // The pay button: too few coins open the no-coins tip and keep this pop-up open; otherwise it
    // closes and then runs the callback (once, however often the button is tapped).
    void PayConfirm();

    static void Describe(engine::ComponentType<UITipPayConfirm>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mGoodsDesc", &UITipPayConfirm::mGoodsDesc);
        t.Field("mPriceText", &UITipPayConfirm::mPriceText);
        t.Handler("PayConfirm", &UITipPayConfirm::PayConfirm);
    }

private:
    bool mPaying = false;
};
