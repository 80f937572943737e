#pragma once
// Recycles the short particle bursts of breaking bricks and items: a burst handed out comes back to
// its idle list by itself 4 s later.
//
// For now the pool holds the three burst kinds; balls join it with the ball piece.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "shell/Singleton.h"

class WidgetPool : public Singleton<WidgetPool> {
public:
    static constexpr const char* kBrickBreakTemplate = "Prefabs/ef_hit_blockbreak";
    static constexpr const char* kAddBallBreakTemplate = "Prefabs/ef_hit_addballbreak";
    static constexpr const char* kAddCoinBreakTemplate = "Prefabs/ef_hit_addcoinbreak";

    std::vector<engine::Ref<engine::Node>> brickBreakEffects;
    std::vector<engine::Ref<engine::Node>> addBallBreakEffects;
    std::vector<engine::Ref<engine::Node>> addCoinBreakEffects;

    // Fills the idle lists (10, 5 and 5 bursts), all inactive.
    void Init();
    // The first idle burst of the kind, or a new one; active. Null when its template is missing.
    engine::Node* PopBrickBreakEffect() { return Pop(brickBreakEffects, kBrickBreakTemplate); }
    engine::Node* PopAddBallBreakEffect() { return Pop(addBallBreakEffects, kAddBallBreakTemplate); }
    engine::Node* PopAddCoinBreakEffect() { return Pop(addCoinBreakEffects, kAddCoinBreakTemplate); }

private:
    engine::Node* Pop(std::vector<engine::Ref<engine::Node>>& idle, const char* templ);
    engine::Node* Make(const char* templ);
    engine::Node* Parent();
    engine::Task RecycleLater(engine::Ref<engine::Node> effect, std::vector<engine::Ref<engine::Node>>* idle);
};
