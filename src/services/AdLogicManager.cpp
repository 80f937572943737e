#include "services/AdLogicManager.h"

void AdLogicManager::Init(engine::Node* canvas) {
    if (inited) return;
    inited = true;
    canvasGo = canvas;
}

void AdLogicManager::ShowUpgradeDialog(engine::Node* canvas) {
    if (canvas) canvasGo = canvas;
}
