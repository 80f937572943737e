#pragma once
// One tool of the editor's palette: a piece code with its picture; a click selects it.
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/Callback.h"

class UIEditToolElementItem : public engine::Component {
public:
    engine::Ref<engine::Image> mBg;  // the selection highlight
    engine::Ref<engine::Image> mImage;
    engine::Ref<engine::Text> mText;
    int mType = 0;
    Callback<int> mClickCallback;

    void SetData(int type, engine::SpritePtr sprite, Callback<int> clickCallback);
    void SetSelected(bool on);
    bool Selected() const;
    void OnClick();

    static void Describe(engine::ComponentType<UIEditToolElementItem>& t) {
        t.Field("mBg", &UIEditToolElementItem::mBg);
        t.Field("mImage", &UIEditToolElementItem::mImage);
        t.Field("mText", &UIEditToolElementItem::mText);
        t.Handler("OnClick", &UIEditToolElementItem::OnClick);
    }
};
