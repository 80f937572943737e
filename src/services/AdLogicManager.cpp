#include "services/AdLogicManager.h"

#include "services/analytics/AnalyticsManager.h"

void AdLogicManager::Init(engine::Node* canvas) {
    if (inited) return;
    inited = true;
    canvasGo = canvas;
    // Analytics first, so the configuration and the ads can report from their start.
    if (auto* analytics = AnalyticsManager::Instance()) analytics->InitForGame();
}

void AdLogicManager::ShowUpgradeDialog(engine::Node* canvas) {
    if (canvas) canvasGo = canvas;
}
