#pragma once
// Full-screen dialog with an optional chain of opening animations: shown one after another on show,
// played backwards in reverse order on close.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/TweenAnimation.h"
#include "shell/QZView.h"
#include "shell/Singleton.h"

class UIDialog : public QZView {
public:
    // Empty slots are allowed and skipped.
    std::vector<engine::Ref<engine::TweenAnimation>> anims;

    void Show(bool playAnim = true) override;
    void Close(bool playAnim = true) override;
    void CloseToJump(bool playAnim = false) override;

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
        t.Field("anims", &UIDialog::anims);
    }

protected:
    bool HasAnims() const;
    // Shows: after the before-show step, the animations or the after-show step at once.
    void ShowWithAnims(bool playAnim, bool toFront);
    // Plays the close animations (when asked and there are any), then runs `done`.
    void CloseWithAnims(bool playAnim, void (QZView::*done)());

private:
    engine::Task PlayShowAnims();
    engine::Task PlayCloseAnims(void (QZView::*done)());
    engine::TaskHandle animTask_;
};
