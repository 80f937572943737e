#include "play/pieces/WidgetPool.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "shell/UIControl.h"

using engine::Node;
using engine::Ref;

Node* WidgetPool::Parent() {
    // Bursts are drawn on the game's canvas, above the boards.
    if (gUIControl && gUIControl->canvas) return gUIControl->canvas.get();
    return node();
}

Node* WidgetPool::Make(const char* templ) {
    if (!engine::Res().Exists(templ, engine::ResourceKind::Template)) return nullptr;
    return engine::Instantiate(templ, Parent());
}

void WidgetPool::Init() {
    struct Kind {
        std::vector<Ref<Node>>* list;
        const char* templ;
        int count;
    };
    for (const Kind& k : {Kind{&brickBreakEffects, kBrickBreakTemplate, 10},
                          Kind{&addBallBreakEffects, kAddBallBreakTemplate, 5},
                          Kind{&addCoinBreakEffects, kAddCoinBreakTemplate, 5}}) {
        if (!engine::Res().Exists(k.templ, engine::ResourceKind::Template)) {
            engine::LogWarning(std::string("WidgetPool: no template ") + k.templ + ", that burst stays off");
            continue;
        }
        for (int i = 0; i < k.count; ++i)
            if (Node* n = Make(k.templ)) {
                n->SetActive(false);
                k.list->push_back(n);
            }
    }
}

Node* WidgetPool::Pop(std::vector<Ref<Node>>& idle, const char* templ) {
    Node* effect = nullptr;
    while (!idle.empty() && !effect) {
        effect = idle.front().get();
        idle.erase(idle.begin());
    }
    if (!effect) effect = Make(templ);
    if (!effect) return nullptr;
    effect->SetActive(true);
    StartTask(RecycleLater(effect, &idle));
    return effect;
}

engine::Task WidgetPool::RecycleLater(Ref<Node> effect, std::vector<Ref<Node>>* idle) {
    co_await engine::WaitSeconds(4.0);
    if (!effect) co_return;
    idle->push_back(effect);
    effect->SetActive(false);
}
