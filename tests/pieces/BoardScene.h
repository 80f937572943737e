#pragma once
// The level board under a controller and a level play screen, on the real templates, in a fresh data
// directory: enough for bricks, the board, the pool and the score texts. The controller's start-up is
// not run; tests set the selection themselves.
//
// The board area is placed so that, once the first move has settled, floor r, column c sits at world
// (-260 + 65 c, floor0Y + 65 r) for the floors brought in at the start.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "LevelScene.h"
#include "data/DataCsvReader.h"
#include "engine/Resources.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/UIFlyText.h"
#include "play/pieces/WidgetPool.h"
#include "shell/UIControl.h"

namespace boardscene {

using engine::Node;
using engine::Vec2;
using Grid = std::vector<std::vector<int>>;
using TextGrid = std::vector<std::vector<std::string>>;

// One level of the packaged level texts (line `id` + 1), as the play screen hands it to the board.
struct LevelGrids {
    Grid types, values;
    TextGrid colours;
    int maxValue = 0, colorful = 0, target = 0;
};

inline std::string ResourceLine(const std::string& name, int index) {
    auto text = engine::Res().LoadText("Level/" + name);
    if (!text) return {};
    std::istringstream in(*text);
    std::string line;
    int i = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (i++ == index) return line;
    }
    return {};
}

inline LevelGrids PackagedLevel(int id) {
    LevelGrids g;
    g.types = DataCsvReader::SplitStrAndChangeToListInt(ResourceLine("LevelBrickType", id)).value_or(Grid{});
    g.values = DataCsvReader::SplitStrAndChangeToListInt(ResourceLine("LevelBrickValue", id)).value_or(Grid{});
    g.colours = DataCsvReader::SplitStrAndChangeToListString(ResourceLine("LevelBrickColor", id));
    // Configuration fields: number, balls, target score, colourful, maximum value.
    std::istringstream config(ResourceLine("LevelConfig", id));
    std::vector<int> fields;
    for (std::string f; std::getline(config, f, ',');) fields.push_back(std::stoi(f));
    if (fields.size() >= 5) g.target = fields[2], g.colorful = fields[3], g.maxValue = fields[4];
    return g;
}

// A grid of `rows` rows of nine cells of the same value.
inline Grid Filled(int rows, int value) { return Grid(size_t(rows), std::vector<int>(9, value)); }

class BoardScene : public levelscene::LevelScene {
public:
    BoardScene() {
        ctrl->mGameLevelTargetScore = 300;
        MakeBoard();
    }

    NewBrick* Brick(int row, int column) const { return board->BrickAt(row, column); }

    // Texts of the score pop-ups alive under the canvas, oldest first.
    std::vector<std::string> FlyTexts() const {
        std::vector<std::string> out;
        for (auto* fly : canvas->GetComponentsInChildren<UIFlyText>(true))
            if (!fly->node()->DestroyQueued() && fly->mText) out.push_back(fly->mText->GetText());
        return out;
    }

    // Registers a pop-up on the play screen (the screen counts as paused while it is there).
    void Pause() {
        Node* p = canvas->CreateChild("Popup");
        popup = p->AddComponent<QZView>();
        screen->floatSonDialog.push_back(popup);
    }
    void Resume() {
        screen->floatSonDialog.clear();
        if (popup) Node::Destroy(popup->node());
    }

    QZView* popup = nullptr;
};

}  // namespace boardscene
