#pragma once
// Recycles the balls and the three frequent particle bursts, so a shot of many balls and a chain of
// breaking bricks make no new objects while the pool has enough idle ones. The lists hold idle objects
// only; the pool grows when a list is empty at a request and never shrinks.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "shell/Singleton.h"

class NewBall;

class WidgetPool : public Singleton<WidgetPool> {
public:
    static constexpr const char* kBrickBreakTemplate = "Prefabs/ef_hit_blockbreak";
    static constexpr const char* kAddBallBreakTemplate = "Prefabs/ef_hit_addballbreak";
    static constexpr const char* kAddCoinBreakTemplate = "Prefabs/ef_hit_addcoinbreak";
    static constexpr int kInitialBalls = 50;
    static constexpr int kInitialBrickBreaks = 10;
    static constexpr int kInitialAddBallBreaks = 5;
    static constexpr int kInitialAddCoinBreaks = 5;
    // A burst handed out comes back to its idle list by itself after this long.
    static constexpr double kBurstSeconds = 4.0;

    std::vector<engine::Ref<NewBall>> balls;
    std::vector<engine::Ref<engine::Node>> brickBreakEffects;
    std::vector<engine::Ref<engine::Node>> addBallBreakEffects;
    std::vector<engine::Ref<engine::Node>> addCoinBreakEffects;

    // Fills the idle lists (50 balls, 10, 5 and 5 bursts), everything inactive.
    void Init();

    // The first idle ball, or a new one; active. The caller owns it until it comes back.
    NewBall* PopBall();
    // Takes a ball back (once, however often it is handed in) and deactivates it.
    void RecycleBall(NewBall* ball);

    // The first idle burst of the kind, or a new one; active. It returns to the pool after 4 s.
    // Null when its template is missing.
    engine::Node* PopBrickBreakEffect() { return Pop(brickBreakEffects, kBrickBreakTemplate); }
    engine::Node* PopAddBallBreakEffect() { return Pop(addBallBreakEffects, kAddBallBreakTemplate); }
    engine::Node* PopAddCoinBreakEffect() { return Pop(addCoinBreakEffects, kAddCoinBreakTemplate); }

    static void Describe(engine::ComponentType<WidgetPool>&) {}

private:
    engine::Node* Pop(std::vector<engine::Ref<engine::Node>>& idle, const char* templ);
    engine::Node* Make(const char* templ);
    NewBall* MakeBall();
    engine::Node* Parent();
    engine::Task RecycleLater(engine::Ref<engine::Node> effect, std::vector<engine::Ref<engine::Node>>* idle);

    // Whether the ball template exists, looked up once: a shot past the pool makes its balls one
    // by one, and each look is a file system call (a slow one in the browser).
    int ballTemplate_ = -1;  // -1: not looked up yet
};
