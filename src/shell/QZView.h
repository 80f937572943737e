#pragma once
// Base of every view: the show/close life cycle with one-shot callbacks, jumps between screens, the
// pop-up registry (a screen with pop-ups counts as paused), the back key and safe-area fitting.
//
// Full-screen views live in the scene and are hidden between uses; pop-ups (UIFloatDialog,
// QZFloatDialog) are created from templates, register with the view on top and are destroyed on close.
#include <functional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "shell/Callback.h"

class QZView : public engine::Component {
public:
    // Full-screen view that opened this one as its son; shown again when this one closes.
    engine::Ref<QZView> parentDialog;
    // Full-screen view to show when this one closes; cleared on every show.
    engine::Ref<QZView> sonDialog;
    // Pop-ups registered with this view, in order of registration; cleared on every show.
    std::vector<engine::Ref<QZView>> floatSonDialog;
    // Run once when a jump-close finishes (set by JumpTo).
    Callback<> JumpToCallback;
    // True once the view has been fitted to the safe area.
    bool isAdaptive = false;
    // Canvas units left free at the top of the safe area, for a banner (screens that show one).
    float bannerStrip = 0;

    // One-shot callbacks: each is cleared when it runs, so one set fires once.
    const Callback<>& GetBeforeShowCallback() const { return beforeShowCallback; }
    void SetBeforeShowCallback(Callback<> cb) { beforeShowCallback = std::move(cb); }
    const Callback<>& GetAfterShowCallback() const { return afterShowCallback; }
    void SetAfterShowCallback(Callback<> cb) { afterShowCallback = std::move(cb); }
    const Callback<>& GetAfterCloseCallback() const { return afterCloseCallback; }
    void SetAfterCloseCallback(Callback<> cb) { afterCloseCallback = std::move(cb); }
    const Callback<>& GetAfterJumpToCallback() const { return afterJumpToCallback; }
    void SetAfterJumpToCallback(Callback<> cb) { afterJumpToCallback = std::move(cb); }

    // Virtual operations, in the framework's slot order.
    virtual void SignInFloatParentDialog(QZView* parent);
    virtual void SignInFloatSonDialog(QZView* floatson);
    virtual void SignOutFloatSonDialog(QZView* floatson);
    virtual void MakeRelationship();
    virtual void AdaptiveScreen();
    virtual void Show(bool playAnim = true);
    virtual void BeforeShow() {}
    virtual void AfterShow() {}
    virtual void Close(bool playAnim = true);
    virtual void DoAfterClose();
    virtual void AfterClose() {}
    virtual void BackKey();
    virtual void JumpTo(QZView* targetdialog);
    virtual void CloseToJump(bool playAnim = true);
    virtual void DoCloseToJump();
    virtual void DoClose();
    virtual void InitWidgets();

    void SetSonDialog(QZView* son);
    const std::vector<engine::Ref<QZView>>& GetFloatSonDialog() const { return floatSonDialog; }
    // Live pop-ups still registered (entries whose object is gone are skipped).
    std::vector<QZView*> LiveFloatSonDialogs() const;
    bool HasFloatSonDialog() const;
    void ClearFloatSonDialog() { floatSonDialog.clear(); }
    bool IsShow() const;
    bool GetDialogActiveSelf() const { return IsShow(); }
    // Adds a click action if the button exists.
    static void SetBtnOnClick(engine::Button* button, std::function<void()> action);
    // Class name of the view's component type ("UIHome", "UIPause").
    std::string ViewName() const;

    // The shared part of Create<T>: instantiates "Prefabs/" + templateName under parent, places it at
    // the origin with scale 1 and size delta 0 (so a stretched root fills the parent). Null (and a log
    // line) when the template is missing or broken.
    static engine::Node* InstantiateView(engine::Node* parent, const std::string& templateName);
    // Create<T>'s component lookup: the T on the instance's root, or null after logging and destroying
    // the instance when the template holds no T.
    template <class T>
    static T* ViewComponent(engine::Node* n, const std::string& templateName) {
        if (!n) return nullptr;
        if (T* t = n->GetComponent<T>()) return t;
        LogMissingComponent(n, templateName);
        return nullptr;
    }

    // The per-frame back-key check. Views that must ignore the back key override it with nothing;
    // the play screens replace it with their own. Subclasses that override Update call QZView::Update.
    void Update() override { BackKeyCheck(); }
    virtual void BackKeyCheck();
    // True when the back key went down this frame.
    static bool BackKeyPressed();
    // Whether this view may act on the back key this frame: it was active and had no registered pop-up
    // when the frame's back key was first looked at, and it has not acted on it yet. A pop-up closed by
    // the key therefore does not also let its parent act on the same press, and a view shown by the
    // press does not see it.
    bool TakeBackKey();

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        t.Handler("DoClose", &QZView::DoClose);
        t.Handler("BackKey", &QZView::BackKey);
    }

protected:
    // Steps 1 to 4 of every show: activate, fit, clear the son and pop-ups, relationships, before-show.
    void BeginShow(bool toFront);
    // Runs the after-show callback now and AfterShow() on the next frame.
    void StartAfterShow();
    // Shows the parent or son again, runs the after-close callback, AfterClose(), deactivates.
    void FinishFullScreenClose();
    // Copies, clears and runs a one-shot callback (a callback set while it runs is kept for next time).
    static void RunOnce(Callback<>& cb);

    Callback<> beforeShowCallback;
    Callback<> afterShowCallback;
    Callback<> afterCloseCallback;
    Callback<> afterJumpToCallback;

private:
    static void LogMissingComponent(engine::Node* n, const std::string& templateName);
    engine::Task BeforeShowTask();
    engine::Task AfterShowTask();
    int64_t backKeyFrame_ = -1;
};
