#pragma once
// The widget showcase scene (Scenes/Example): every kind of widget on one screen, used to check the
// presentation layer by eye and through the automation protocol.
#include "engine/Node.h"
#include "engine/Registry.h"
#include "engine/Text.h"

class ExampleScene : public engine::Component {
public:
    engine::Ref<engine::Text> mCounter;
    engine::Ref<engine::Text> mStatus;
    engine::Ref<engine::Node> mPopup;

    void OnButton();
    void OnToggle(bool on);
    void OpenPopup();
    void ClosePopup();
    void Update() override;

    int Clicks() const { return clicks_; }

    static void Describe(engine::ComponentType<ExampleScene>& t) {
        t.Field("mCounter", &ExampleScene::mCounter);
        t.Field("mStatus", &ExampleScene::mStatus);
        t.Field("mPopup", &ExampleScene::mPopup);
        t.Handler("OnButton", &ExampleScene::OnButton);
        t.Handler("OnToggle", &ExampleScene::OnToggle);
        t.Handler("OpenPopup", &ExampleScene::OpenPopup);
        t.Handler("ClosePopup", &ExampleScene::ClosePopup);
    }

private:
    int clicks_ = 0;
};
