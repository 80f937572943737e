/*
 * Finds the value tweens under a root, binds each to the graphics on its target node and restarts
 * it.
 */
#include "play/pieces/FadeAnimations.h"

#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/TweenAnimation.h"

void PlayFadeAnimations(engine::Node* root) {
    if (!root) return;
    for (auto* anim : root->GetComponentsInChildren<engine::TweenAnimation>(true)) {
        if (anim->type != engine::TweenAnimationType::Value) continue;
        // Held as a Ref, so a step that arrives after the node is gone does nothing.
        engine::Ref<engine::Node> target = anim->TargetNode();
        anim->onValue = [target](float alpha) {
            if (engine::Node* n = target.get())
                for (auto* g : n->GetComponents<engine::Graphic>()) g->SetAlpha(alpha);
        };
        anim->Restart();
    }
}
