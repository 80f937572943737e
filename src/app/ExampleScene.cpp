/*
 * Handlers of a small demo screen with a click counter, a toggle and a pop-up; each checks its
 * widget pointer for null before using it.
 */
#include "app/ExampleScene.h"

#include "engine/Engine.h"
#include "engine/PrefStore.h"

PELLORIA_COMPONENT(ExampleScene);

void ExampleScene::OnButton() {
    ++clicks_;
    if (mCounter) mCounter->text = "Clicks: <color=#FFD84AFF>" + std::to_string(clicks_) + "</color>";
    // The count is saved even when there is no counter text to show it.
    engine::PrefStore::Instance().SetString("example.clicks", std::to_string(clicks_));
}

void ExampleScene::OnToggle(bool on) {
    if (mStatus) mStatus->text = on ? "Toggle on" : "Toggle off";
}

void ExampleScene::OpenPopup() {
    if (mPopup) mPopup->SetActive(true);
}

void ExampleScene::ClosePopup() {
    if (mPopup) mPopup->SetActive(false);
}

void ExampleScene::Update() {
    if (!engine::E().GetInput().GetKeyDown(27)) return;
    if (mStatus) mStatus->text = "Back pressed";
    ClosePopup();
}
