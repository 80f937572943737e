#pragma once
// The level editor: pick a piece from the palette of fifteen tools, paint it with a number onto a grid
// nine cells wide, and save the grid as one new line in each of three text files; or play it at once
// on the level play screen and come back to the same grid.
//
// A development screen: only `pelloria --editor` opens it (the scene "Scenes/Editor").
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorLevelText.h"
#include "engine/InputField.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/UIDialog.h"

class UIEditBrickElementItem;
class UIEditToolElementItem;

class UIEdit : public UIDialog {
public:
    static constexpr int kNoTool = -1000;
    static constexpr int kToolCount = 15;
    static constexpr int kFirstToolCode = -4;  // tool i has code i - 4
    static constexpr int kBrickScore = 20;     // highest score = bricks x 20
    // What an author may type: beyond these the input is taken for a slip.
    static constexpr int kMaxRows = 200;
    static constexpr int kMaxRank = 9999;
    static constexpr int kMaxBalls = 9999;

    // ---- scene references
    engine::Ref<engine::ScrollView> mScroll;
    engine::Ref<engine::Node> UIEditBrickElementParent;
    engine::Ref<engine::Node> UIEditToolElementParent;
    engine::Ref<engine::InputField> mRowCountInput;
    engine::Ref<engine::InputField> mBrickRankInput;
    engine::Ref<engine::Text> mBrickCountText;
    engine::Ref<engine::Text> mCurrentLevelIdText;
    engine::Ref<engine::Text> mCurrentHighestScoreText;
    engine::Ref<engine::InputField> mThreeStarsScoreInput;
    engine::Ref<engine::InputField> mBallCountInput;
    engine::Ref<engine::Node> mSaveTip;
    engine::Ref<engine::Text> mSaveTipText;
    // Bad input and failed saves are told here.
    engine::Ref<engine::Node> mMessage;
    engine::Ref<engine::Text> mMessageText;

    // ---- state
    std::vector<engine::Ref<UIEditBrickElementItem>> mBrickElementItems;
    std::vector<engine::Ref<UIEditToolElementItem>> mToolElementItems;
    int mElementType = kNoTool;
    int mCurrentLevelId = 0;
    std::string mCurrentLevelIdName = "mCurrentLevelId";
    std::vector<engine::Ref<UIEditBrickElementItem>> mCurrentLevelBricks;
    std::vector<engine::SpritePtr> mAllSprites;

    // Folder the three files are appended in (set from --editor-out; default "Level" in the data folder).
    static void SetOutputFolder(std::string folder);
    static std::string OutputFolder();

    void Awake() override;
    void Start() override;
    // The editor has nothing to go back to.
    void BackKeyCheck() override {}

    // ---- operations
    void ConfirmCreateBrickElementRow();
    void CreateToolElementItems();
    void ToolElementClickCallback(int type);
    void ShowEmptyBricks();
    void HideEmptyBricks();
    void WriteCsv();
    // Plays the grid as a catalogue level on the level play screen; the screen comes back here.
    void PlayLevel();

    // ---- for the cells
    int GetCurrentElementType() const { return mElementType; }
    // The rank input as a whole number; none (and a message) when it is not one.
    std::optional<int> GetCurrentBrickRank();
    engine::SpritePtr GetCurrentSprite() const { return SpriteForCode(mElementType); }
    engine::SpritePtr GetDefaultSprite() const { return SpriteAt(5); }
    engine::SpritePtr GetEmptySprite() const { return SpriteAt(4); }
    engine::SpritePtr SpriteForCode(int code) const { return SpriteAt(code - kFirstToolCode); }
    // A cell has been painted: the brick tally, the highest score and the brick count follow it.
    void UpdateBrickTally(UIEditBrickElementItem* cell);

    // The grid as the save writes it (code 11 as 15), without changing the cells.
    editor_text::GridLines CurrentLines() const;
    std::vector<editor_text::Cell> CurrentCells() const;
    int HighestScore() const { return int(mCurrentLevelBricks.size()) * kBrickScore; }
    // The message shown now; empty when none.
    std::string Message() const;

    // The automation's `state` part while the editor is shown.
    nlohmann::json StateAnswer() const;

    static void Describe(engine::ComponentType<UIEdit>& t);

private:
    engine::SpritePtr SpriteAt(int index) const;
    void ShowMessage(const std::string& text);
    void ClearMessage();
    void SetInput(const engine::Ref<engine::InputField>& input, const std::string& text);
    std::optional<int> ReadBallCount();
    void RefreshToolHighlights();
    void ShowTally();
};
