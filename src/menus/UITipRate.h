#pragma once
// The rating prompt: five stars. Any star pays 5 coins and closes; four or five also open the store
// page. Closing it without a star is an answer too: the prompt never comes back either way.
#include <vector>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Toggle.h"
#include "shell/UIFloatDialog.h"

class UITipRate : public UIFloatDialog {
public:
    static constexpr int kRateCoins = 5;

    // Exactly five, first star first; any other count leaves the stars without effect.
    std::vector<engine::Ref<engine::Toggle>> mStars;
    bool init = false;

    void Init();
    void BeforeShow() override;
    void StarOne(bool on) { if (on) StarMark(1); }
    void StarTwo(bool on) { if (on) StarMark(2); }
    void StarThree(bool on) { if (on) StarMark(3); }
    void StarFour(bool on) { if (on) StarMark(4); }
    void StarFive(bool on) { if (on) StarMark(5); }
    // The close button.
    void IgnoreRate();
    void BackKey() override;
    void Star() { Init(); }

    static void Describe(engine::ComponentType<UITipRate>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mStars", &UITipRate::mStars);
        t.Handler("IgnoreRate", &UITipRate::IgnoreRate);
        t.Handler("Star", &UITipRate::Star);
    }

private:
    void StarMark(int n);
    bool mAnswered = false;
};
