#pragma once
// The endless continue offer (play/UIContinueOffer.h): a watched video clears three floors and play
// goes on; the end of the count-down opens the endless lose dialog.
#include "engine/Registry.h"
#include "play/UIContinueOffer.h"

class UIEndlessContinue : public UIContinueOffer {
public:
    static void Describe(engine::ComponentType<UIEndlessContinue>& t) { UIContinueOffer::Describe(t); }

protected:
    std::string WatchVideoEvent() const override { return "EndlessModeGameWatchVideo"; }
    void ContinuePlay() override;
    Callback<> LoseOpener() const override;
};
