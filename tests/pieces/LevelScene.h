#pragma once
// The controller and a level play screen with its board, on the real templates, in a fresh data
// directory: what the ball scene and the board scene build on. The controller's start-up is not run;
// tests set the selection themselves.
//
// The board area is placed so that, once a level's first move has settled, floor r, column c sits at
// world (-260 + 65 c, floor0Y + 65 r) for the floors brought in at the start.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/Engine.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "shell/UIControl.h"

namespace levelscene {

class LevelScene {
public:
    using Grid = std::vector<std::vector<int>>;
    using TextGrid = std::vector<std::vector<std::string>>;

    LevelScene() {
        engine::Node* root = eng.SceneRoot();
        ctrl = root->CreateChild("UIControl")->AddComponent<UIControl>();
        ctrl->SetEnabled(false);  // no start-up
        gUIControl = ctrl;
        canvas = root->CreateChild("Canvas");
        ctrl->canvas = canvas;
        ctrl->mGameMode = 1;
        ctrl->mGameMaxValue = 10;
        engine::Node* s = canvas->CreateChild("UIGameLevel");
        screen = s->AddComponent<UIGameLevel>();
        ctrl->uiGameLevel = screen;
    }
    ~LevelScene() { gUIControl = nullptr; }

    // Starts a level from type and value grids (row 0 first; no colours: every cell plain) and lets the
    // first move settle with floor 0 at world y = floor0Y.
    void Start(const Grid& types, const Grid& values, TextGrid colours = {}, float floor0Y = 0) {
        const int rows = std::min<int>(int(types.size()), UIBoardLevel::kStartFloors);
        boardArea->SetWorldPosition({0, floor0Y - UIBoardLevel::kStartY + rows * UIControl::SLIDELENGTH});
        if (colours.empty())
            for (auto& row : types) colours.emplace_back(row.size(), "");
        board->StartLevelNewGame(types, values, colours);
        RunUntil([&] { return !board->mMovingFloor; }, 300);
    }

    static engine::Vec2 Cell(int row, int column, float floor0Y = 0) {
        return {-4 * UIControl::SLIDELENGTH + column * UIControl::SLIDELENGTH, floor0Y + row * UIControl::SLIDELENGTH};
    }

    void Frames(int n) { eng.RunFrames(n); }
    void Seconds(double s) { Frames(int(std::ceil(s / engine::Engine::kHeadlessFrame))); }
    // Runs frames until pred holds (true) or maxFrames have run (false).
    template <class Pred>
    bool RunUntil(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng.RunFrame(engine::Engine::kHeadlessFrame);
        }
        return pred();
    }

    TempDataDir data;  // before the engine: the store outlives every object
    engine::Engine eng;
    UIControl* ctrl = nullptr;
    engine::Node* canvas = nullptr;
    UIGameLevel* screen = nullptr;
    UIBoardLevel* board = nullptr;
    engine::Node* boardArea = nullptr;
    engine::Node* bricks = nullptr;

protected:
    // The board area with the board and its bricks' parent, as the next child of the play screen.
    void MakeBoard() {
        boardArea = screen->node()->CreateChild("BoardArea");
        engine::Node* b = boardArea->CreateChild("Board");
        bricks = b->CreateChild("Bricks");
        bricks->SetAnchoredPosition({-4 * UIControl::SLIDELENGTH, 0});
        board = b->AddComponent<UIBoardLevel>();
        board->mBrickParent = bricks;
        screen->mBoard = board;
    }
};

}  // namespace levelscene
