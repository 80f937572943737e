#pragma once
// The level's continue offer (play/UIContinueOffer.h): a watched video continues the level, the end
// of the count-down opens the level lose dialog.
#include "engine/Registry.h"
#include "play/UIContinueOffer.h"

class UILevelContinue : public UIContinueOffer {
public:
    static void Describe(engine::ComponentType<UILevelContinue>& t) { UIContinueOffer::Describe(t); }

protected:
    std::string WatchVideoEvent() const override { return "LevelModeGameWatchVideo"; }
    void ContinuePlay() override;
    Callback<> LoseOpener() const override;
};
