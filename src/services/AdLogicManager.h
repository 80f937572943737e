#pragma once
// Start-up wiring of the service layer and its upgrade prompt.
//
// For now: Init remembers the canvas once (a second call does nothing) and the upgrade prompt has no
// configuration to ask for it, so it opens nothing.
#include "engine/Node.h"
#include "engine/Object.h"
#include "shell/Singleton.h"

class AdLogicManager : public Singleton<AdLogicManager> {
public:
    engine::Ref<engine::Node> canvasGo;
    bool inited = false;

    void Init(engine::Node* canvas);
    void ShowUpgradeDialog(engine::Node* canvas);
};
