#pragma once
// Base of the items a paged scroll list shows and hides (pack items, skin items): the list tells each
// item whether it lies within the visible window.
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"

class UIItem : public engine::Component {
public:
    // The item's content object.
    engine::Ref<engine::Node> mContent;

    // True when the item lies within the list's visible window, false otherwise.
    virtual void UpdateState(bool show) {}

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        t.Field("mContent", &UIItem::mContent);
    }
};
