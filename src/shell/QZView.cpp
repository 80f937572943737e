/*
 * Carries a view from show to close and decides who gets the back key. A show activates the node,
 * fits it to the safe area and drops old links, then runs the one-shot callbacks at once and the
 * BeforeShow and AfterShow hooks a frame later. A close first brings back the son or parent, or
 * runs the jump, and deactivates this node last. Pop-ups sign in with the view that opened them,
 * and a live one holds back that view's close by the back key.
 */
#include "shell/QZView.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Template.h"
#include "shell/CurrentTopDialog.h"
#include "shell/Singleton.h"

using engine::Ref;

// ---------------------------------------------------------------- registration

void QZView::SignInFloatParentDialog(QZView* parent) {}

// The pop-up learns its parent before it is listed. Repeated sign-ins are not filtered, but one
// sign-out removes every entry of that pop-up.
void QZView::SignInFloatSonDialog(QZView* floatson) {
    if (!floatson) return;
    floatson->SignInFloatParentDialog(this);
    floatSonDialog.push_back(floatson);
}

void QZView::SignOutFloatSonDialog(QZView* floatson) {
    // Entries whose pop-up is already gone go too, so a lost pop-up cannot keep a screen paused.
    floatSonDialog.erase(std::remove_if(floatSonDialog.begin(), floatSonDialog.end(),
                                        [floatson](const Ref<QZView>& v) { return !v || v.get() == floatson; }),
                         floatSonDialog.end());
}

void QZView::MakeRelationship() {
    if (auto* top = CurrentTopDialog::Instance()) top->SetCurrentTopDialog(this);
}

// Returns a separate list, so a caller can close pop-ups while walking it even though sign-out
// edits floatSonDialog.
std::vector<QZView*> QZView::LiveFloatSonDialogs() const {
    std::vector<QZView*> out;
    for (auto& v : floatSonDialog)
        if (v) out.push_back(v.get());
    return out;
}

bool QZView::HasFloatSonDialog() const {
    return std::any_of(floatSonDialog.begin(), floatSonDialog.end(), [](const Ref<QZView>& v) { return bool(v); });
}

// Links both ways. Since BeginShow clears sonDialog, call this after this view's own Show, not
// before it.
void QZView::SetSonDialog(QZView* son) {
    sonDialog = son;
    if (son) son->parentDialog = this;
}

// ---------------------------------------------------------------- safe area

void QZView::AdaptiveScreen() {
    // The flag is set only after a successful fit, so a show that found no usable screen size
    // tries again next time.
    if (isAdaptive || !node()) return;
    engine::Vec2 screen = engine::Platform::ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    engine::Rect safe = engine::Platform::SafeArea();
    // Anchors are fractions of the screen: with height 2000 and a safe area from 100 to 1900,
    // min.y is 0.05 and max.y 0.95. A 100-unit banner under a parent 2000 high lowers max.y to
    // 0.90, never below min.y.
    engine::Vec2 min{safe.x / screen.x, safe.y / screen.y};
    engine::Vec2 max{(safe.x + safe.w) / screen.x, (safe.y + safe.h) / screen.y};
    // The banner's strip, in canvas units of the parent (the canvas) the anchors divide.
    const engine::Node* parent = node()->Parent();
    if (bannerStrip > 0 && parent && parent->LocalRect().h > 0)
        max.y = std::max(min.y, max.y - bannerStrip / parent->LocalRect().h);
    node()->SetAnchors(min, max);
    isAdaptive = true;
}

// ---------------------------------------------------------------- show

void QZView::RunOnce(Callback<>& cb) {
    Callback<> run = std::move(cb);
    // Clearing comes before the call, since a move need not leave the source empty and a later
    // clear would wipe a callback set during the run.
    cb.Clear();
    run();
}

void QZView::BeginShow(bool toFront) {
    node()->SetActive(true);
    AdaptiveScreen();
    if (toFront) node()->SetAsLastSibling();
    sonDialog = nullptr;
    floatSonDialog.clear();
    MakeRelationship();
    // The before-show callback runs at once; BeforeShow() one frame later.
    RunOnce(beforeShowCallback);
    StartTask(BeforeShowTask());
}

engine::Task QZView::BeforeShowTask() {
    // Show has already returned by now, so in the base Show even the after-show callback runs
    // before this hook.
    co_await engine::NextFrame();
    BeforeShow();
}

void QZView::StartAfterShow() {
    RunOnce(afterShowCallback);
    StartTask(AfterShowTask());
}

engine::Task QZView::AfterShowTask() {
    co_await engine::NextFrame();
    AfterShow();
}

void QZView::Show(bool playAnim) {
    BeginShow(false);
    StartAfterShow();
}

// ---------------------------------------------------------------- close and jump

void QZView::Close(bool playAnim) { DoAfterClose(); }

void QZView::FinishFullScreenClose() {
    // A son wins over the parent. Deactivation comes last, so a callback that shows this same view
    // again is undone by it.
    if (sonDialog)
        sonDialog->Show(true);
    else if (parentDialog)
        parentDialog->Show(true);
    RunOnce(afterCloseCallback);
    AfterClose();
    node()->SetActive(false);
}

void QZView::DoAfterClose() { FinishFullScreenClose(); }

void QZView::JumpTo(QZView* targetdialog) {
    // Held as a Ref because an override of CloseToJump may finish later; a target destroyed by
    // then is skipped.
    Ref<QZView> target = targetdialog;
    JumpToCallback = [target] {
        if (target) target->Show(true);
    };
    CloseToJump(true);
}

void QZView::CloseToJump(bool playAnim) { DoCloseToJump(); }

void QZView::DoCloseToJump() {
    RunOnce(JumpToCallback);
    RunOnce(afterJumpToCallback);
    AfterClose();
    node()->SetActive(false);
}

void QZView::DoClose() { BackKey(); }

void QZView::InitWidgets() { node()->SetActive(false); }

bool QZView::IsShow() const { return node() && node()->ActiveSelf(); }

void QZView::SetBtnOnClick(engine::Button* button, std::function<void()> action) {
    if (button && action) button->onClick.AddListener(std::move(action));
}

std::string QZView::ViewName() const { return TypeName(); }

engine::Node* QZView::InstantiateView(engine::Node* parent, const std::string& templateName) {
    const std::string path = "Prefabs/" + templateName;
    engine::Node* n = engine::Instantiate(path, parent);
    if (!n) return nullptr;  // the template loader has logged why
    n->SetSizeDelta({0, 0});
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    return n;
}

void QZView::LogMissingComponent(engine::Node* n, const std::string& templateName) {
    engine::LogError("dialog template Prefabs/" + templateName + " has no component of the requested view type");
    n->SetActive(false);
    engine::Node::Destroy(n);
}

// ---------------------------------------------------------------- back key

void QZView::BackKey() {
    if (!HasFloatSonDialog()) Close(true);
}

bool QZView::BackKeyPressed() {
    auto* eng = engine::Engine::Current();
    return eng && eng->GetInput().GetKeyDown(27);
}

namespace {
// The views that may act on this frame's back key, taken when the first view looks at it.
struct BackKeyFrame {
    std::uint64_t generation = 0;
    int64_t frame = -1;
    std::vector<Ref<QZView>> eligible;
};
BackKeyFrame& CurrentBackKeyFrame() {
    static BackKeyFrame state;
    return state;
}
}  // namespace

// The list is fixed at the first look, whichever view updates first. If screen A has pop-up P on
// frame 50, only P is eligible; once P closes, A has no pop-up but is still not listed, so A stays
// open.
bool QZView::TakeBackKey() {
    auto* eng = engine::Engine::Current();
    if (!eng || !BackKeyPressed()) return false;
    const int64_t frame = eng->FrameCount();
    if (backKeyFrame_ == frame) return false;
    BackKeyFrame& s = CurrentBackKeyFrame();
    const std::uint64_t generation = singleton_detail::EngineGeneration();
    // A new engine may repeat a frame number, so the generation must match too.
    if (s.generation != generation || s.frame != frame) {
        s.generation = generation;
        s.frame = frame;
        s.eligible.clear();
        for (QZView* v : eng->FindComponentsOfType<QZView>())
            if (v->IsActiveAndEnabled() && !v->HasFloatSonDialog()) s.eligible.push_back(v);
    }
    bool ok = std::any_of(s.eligible.begin(), s.eligible.end(), [this](const Ref<QZView>& v) { return v == this; });
    if (ok) backKeyFrame_ = frame;
    return ok;
}

void QZView::BackKeyCheck() {
    if (TakeBackKey()) BackKey();
}

PELLORIA_COMPONENT(QZView);
