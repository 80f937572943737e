#pragma once
// The service library's pop-ups (quit window, promotion dialogs, message and consent dialogs): like the
// game's pop-ups but without animations.
#include <string>

#include "engine/Object.h"
#include "shell/QZView.h"
#include "shell/Singleton.h"

class QZFloatDialog : public QZView {
public:
    // The view this pop-up registered with.
    engine::Ref<QZView> floatParentDialog;

    void SignInFloatParentDialog(QZView* parent) override;
    void MakeRelationship() override;
    void AdaptiveScreen() override {}
    void Show(bool playAnim = true) override;
    void Close(bool playAnim = true) override;
    void DoAfterClose() override;

    // Instantiates "Prefabs/" + templateName (the type's name when empty) under parent, filling it, and
    // returns its T. Null when the template is missing or holds no T.
    template <class T>
    static T* Create(engine::Node* parent, std::string templateName = {}) {
        if (templateName.empty()) templateName = singleton_detail::FullTypeName(typeid(T));
        return ViewComponent<T>(InstantiateView(parent, templateName), templateName);
    }

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        QZView::Describe(t);
    }
};
