/*
 * Runs the level editor's screen: a grid of cells to paint, a palette of tools, and the commands
 * that save the grid or play it. Start builds the grid and the palette; a click on a tool sets
 * mElementType, and UpdateBrickTally keeps the list of brick cells from which the totals are
 * shown. WriteCsv and PlayLevel turn the cells into the same kind of level row, one to check it
 * before writing, the other to play it. The visible save tip doubles as the mark that this grid is
 * already saved, and building a new grid clears it.
 */
#include "editor/UIEdit.h"

#include <algorithm>
#include <string>

#include "data/LevelValidation.h"
#include "editor/UIEditBrickElementItem.h"
#include "editor/UIEditToolElementItem.h"
#include "editor/WriteCSV.h"
#include "engine/DataDir.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "play/level/UIGameLevel.h"
#include "shell/GameSaveData.h"
#include "shell/UIControl.h"

using engine::Ref;

namespace {
// A static inside a function is made on first use, so the folder can be set before an editor
// exists and is shared by all of them.
std::string& OutputFolderSetting() {
    static std::string folder;
    return folder;
}

void SetShown(const Ref<engine::Node>& n, bool on) {
    if (n) n->SetActive(on);
}

// Instantiates an item template under parent at the origin with unit scale.
template <class T>
T* CreateItem(const char* path, engine::Node* parent) {
    if (!parent) return nullptr;
    engine::Node* n = engine::Instantiate(path, parent);
    if (!n) return nullptr;  // the loader has said why
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    // A template without the wanted component is of no use to the caller, so its node is removed
    // instead of being left under the parent.
    if (T* item = n->GetComponent<T>()) return item;
    engine::Node::Destroy(n);
    return nullptr;
}

// A field that is not wired up reads as empty text, which the number parser then refuses like any
// other bad entry.
std::string InputText(const Ref<engine::InputField>& input) { return input ? input->GetText() : std::string(); }
}  // namespace

// ---------------------------------------------------------------- output folder

void UIEdit::SetOutputFolder(std::string folder) { OutputFolderSetting() = std::move(folder); }

// Setting an empty folder brings back the default, "Level" in the data directory.
std::string UIEdit::OutputFolder() {
    const std::string& set = OutputFolderSetting();
    return set.empty() ? engine::DataFile("Level") : set;
}

// ---------------------------------------------------------------- creation and start

void UIEdit::Awake() {
    if (auto sprites = engine::Res().LoadAllSprites("Textures/Editor")) mAllSprites = *sprites;
    // A wrong count is only logged: the palette is still built with kToolCount tools, and SpriteAt
    // gives those past the end no picture.
    if (int(mAllSprites.size()) != kToolCount)
        engine::LogWarning("UIEdit: Textures/Editor holds " + std::to_string(mAllSprites.size()) + " sprites, expected " +
                           std::to_string(kToolCount));
    if (auto* save = GameSaveData::Instance()) {
        mCurrentLevelId = save->Load<int>(mCurrentLevelIdName);
        // 0 stands for no id yet. The 1 is saved at once because building a grid loads the id from
        // the save again, which would otherwise bring the 0 back.
        if (mCurrentLevelId == 0) {
            mCurrentLevelId = 1;
            save->Save(mCurrentLevelIdName, mCurrentLevelId);
        }
    }
}

// The grid comes first and clears the tool choice; the palette then sets its highlights from that
// choice as its last step.
void UIEdit::Start() {
    ConfirmCreateBrickElementRow();
    CreateToolElementItems();
}

engine::SpritePtr UIEdit::SpriteAt(int index) const {
    if (index < 0 || index >= int(mAllSprites.size())) return nullptr;
    return mAllSprites[index];
}

// ---------------------------------------------------------------- the grid

void UIEdit::ConfirmCreateBrickElementRow() {
    // The rows are parsed before anything is touched, so a typing error costs the author no work.
    // 0 is accepted and gives a grid without cells.
    const std::string rowText = InputText(mRowCountInput);
    const std::optional<int> rows = editor_text::ParseWholeNumber(rowText, kMaxRows);
    if (!rows) {
        // The grid being edited is kept.
        ShowMessage("Rows must be a whole number from 0 to " + std::to_string(kMaxRows) + " (not \"" + rowText + "\").");
        return;
    }
    ClearMessage();

    // 1. Cells are destroyed at the end of the frame; hidden now, so the layout skips them at once.
    for (auto& cell : mBrickElementItems) {
        if (!cell) continue;
        cell->node()->SetActive(false);
        engine::Node::Destroy(cell->node());
    }
    mBrickElementItems.clear();

    // 2.
    if (mScroll) mScroll->SetVerticalNormalizedPosition(1);
    engine::Node* parent = UIEditBrickElementParent.get();
    // Nine cells to a row: 2 rows make Cell0 to Cell17, and cell i belongs to row i / 9. The saved
    // text follows this creation order, so the list must not be reordered.
    for (int i = 0; i < *rows * editor_text::kColumns; ++i) {
        auto* cell = CreateItem<UIEditBrickElementItem>("Prefabs/UIEditBrickElementItem", parent);
        if (!cell) break;
        cell->node()->SetName("Cell" + std::to_string(i));
        cell->mEdit = this;
        cell->SetTypeAndValue(0, 0);
        mBrickElementItems.push_back(cell);
    }
    if (parent)
        if (auto* layout = parent->GetComponent<engine::GridLayoutGroup>()) layout->Rebuild();
    if (mScroll) mScroll->SetVerticalNormalizedPosition(0);

    // 3.
    mElementType = kNoTool;
    // With the tool dropped, WriteCsv refuses to save until one is picked again. Hiding the save
    // tip lifts the other bar, the one against saving the same grid twice.
    RefreshToolHighlights();
    SetShown(mSaveTip, false);

    // 4.
    SetInput(mBrickRankInput, "0");
    // The zeros are written directly because mCurrentLevelBricks still lists the old grid's cells
    // until the end of this method; ShowTally would count those.
    if (mBrickCountText) mBrickCountText->SetText("0");
    if (mCurrentHighestScoreText) mCurrentHighestScoreText->SetText("0");
    SetInput(mThreeStarsScoreInput, "0");
    SetInput(mBallCountInput, "50");

    // 5.
    if (auto* save = GameSaveData::Instance()) mCurrentLevelId = save->Load<int>(mCurrentLevelIdName);
    // This is where a saved level's successor appears: after level 12 is saved the store holds 13,
    // but the screen stays on 12 until a new grid is built.
    if (mCurrentLevelIdText) mCurrentLevelIdText->SetText(std::to_string(mCurrentLevelId));
    mCurrentLevelBricks.clear();
}

void UIEdit::ShowEmptyBricks() {
    for (auto& cell : mBrickElementItems)
        if (cell && cell->mType == 0) cell->ShowEmptyAs(true);
}

void UIEdit::HideEmptyBricks() {
    for (auto& cell : mBrickElementItems)
        if (cell && cell->mType == 0) cell->ShowEmptyAs(false);
}

// None means the author has already been told why, so a caller needs no message of its own.
std::optional<int> UIEdit::GetCurrentBrickRank() {
    const std::string text = InputText(mBrickRankInput);
    std::optional<int> rank = editor_text::ParseWholeNumber(text, kMaxRank);
    if (!rank) ShowMessage("The number must be a whole number from 0 to " + std::to_string(kMaxRank) + " (not \"" +
                           text + "\").");
    return rank;
}

// Must run after the cell's type has changed, as it compares the present type with the list. A
// brick repainted as another brick stays listed once, a brick painted over with a non-brick code
// leaves the list, and a non-brick cell that was not listed changes nothing.
void UIEdit::UpdateBrickTally(UIEditBrickElementItem* cell) {
    if (!cell) return;
    ClearMessage();
    auto at = std::find_if(mCurrentLevelBricks.begin(), mCurrentLevelBricks.end(),
                           [cell](const Ref<UIEditBrickElementItem>& c) { return c.get() == cell; });
    const bool brick = editor_text::IsBrickCode(cell->mType);
    if (brick && at == mCurrentLevelBricks.end()) mCurrentLevelBricks.push_back(cell);
    if (!brick && at != mCurrentLevelBricks.end()) mCurrentLevelBricks.erase(at);
    ShowTally();
}

void UIEdit::ShowTally() {
    if (mCurrentHighestScoreText) mCurrentHighestScoreText->SetText(std::to_string(HighestScore()));
    if (mBrickCountText) mBrickCountText->SetText(std::to_string(mCurrentLevelBricks.size()));
}

// ---------------------------------------------------------------- the palette

void UIEdit::CreateToolElementItems() {
    // The old tools are destroyed first, so calling this again replaces the palette instead of
    // doubling it.
    for (auto& tool : mToolElementItems)
        if (tool) engine::Node::Destroy(tool->node());
    mToolElementItems.clear();
    Ref<UIEdit> self = this;
    for (int i = 0; i < kToolCount; ++i) {
        auto* tool = CreateItem<UIEditToolElementItem>("Prefabs/UIEditToolElementItem", UIEditToolElementParent.get());
        if (!tool) break;
        // Sprite and code run side by side: sprite 0 belongs to kFirstToolCode, sprite 1 to the
        // next code. The order of the loaded sprites therefore decides which picture a code gets.
        const int code = i + kFirstToolCode;
        tool->node()->SetName("Tool" + std::to_string(code));
        // The callback holds a Ref and tests it, so a click that arrives after the editor is gone
        // does nothing.
        tool->SetData(code, SpriteAt(i), [self](int type) {
            if (self) self->ToolElementClickCallback(type);
        });
        mToolElementItems.push_back(tool);
    }
    RefreshToolHighlights();
}

void UIEdit::ToolElementClickCallback(int type) {
    mElementType = type;
    // An item carries no number of its own: the rank starts again from 0.
    if (!editor_text::IsBrickCode(type)) SetInput(mBrickRankInput, "0");
    RefreshToolHighlights();
    ClearMessage();
}

void UIEdit::RefreshToolHighlights() {
    for (auto& tool : mToolElementItems)
        if (tool) tool->SetSelected(tool->mType == mElementType);
}

// ---------------------------------------------------------------- the level

std::vector<editor_text::Cell> UIEdit::CurrentCells() const {
    std::vector<editor_text::Cell> cells;
    cells.reserve(mBrickElementItems.size());
    for (auto& cell : mBrickElementItems)
        if (cell) cells.push_back({editor_text::WrittenCode(cell->mType), cell->mValue});
    return cells;
}

editor_text::GridLines UIEdit::CurrentLines() const { return editor_text::WriteGridLines(CurrentCells()); }

std::optional<int> UIEdit::ReadBallCount() {
    const std::string text = InputText(mBallCountInput);
    std::optional<int> balls = editor_text::ParseWholeNumber(text, kMaxBalls);
    // 0 is a whole number to the parser, so the lower limit of 1 needs its own test.
    if (!balls || *balls < 1) {
        ShowMessage("Balls must be a whole number from 1 to " + std::to_string(kMaxBalls) + " (not \"" + text + "\").");
        return std::nullopt;
    }
    return balls;
}

// All the refusals come first, and until they are passed neither the cells nor the files are
// changed. After that the order is cells, files, stored level id, save tip, so that the tip
// appears only when all of it has succeeded.
void UIEdit::WriteCsv() {
    // 1. A saved grid is not saved twice until a new grid is built.
    if (mSaveTip && mSaveTip->ActiveSelf()) {
        ShowMessage("This grid is saved already: create a new grid for the next level.");
        return;
    }
    if (mElementType == kNoTool) {
        ShowMessage("Pick a tool and paint the grid before saving.");
        return;
    }
    const std::optional<int> balls = ReadBallCount();
    if (!balls) return;
    // A grid without a brick has no score to reach: no level at all.
    if (mCurrentLevelBricks.empty()) {
        ShowMessage("An empty grid cannot be saved as a level: paint at least one brick.");
        return;
    }
    // Only what the level catalogue can build is written: the database build's own checks.
    {
        // The check runs on a copy of the cells, so a refused level leaves the grid as the author
        // painted it.
        std::vector<editor_text::Cell> cells = CurrentCells();
        for (auto& c : cells) c.type = editor_text::WrittenCode(c.type);
        const DataLevel row = editor_text::PlayRecord(mCurrentLevelId, *balls, HighestScore(),
                                                      editor_text::WriteGridLines(cells), cells);
        // Only the first reason is shown; the next one appears when the author saves again.
        const std::vector<std::string> problems = LevelRowProblems(row);
        if (!problems.empty()) {
            ShowMessage("Level " + std::to_string(mCurrentLevelId) + " was not saved: " + problems.front() +
                        ".");
            return;
        }
    }

    // 2 and 3.
    for (auto& cell : mBrickElementItems)
        if (cell && cell->mType == 11) cell->mType = 15;
    // Taken after the cells themselves have changed from 11 to 15, so the grid on screen and the
    // written text hold the same codes.
    const editor_text::GridLines lines = CurrentLines();
    const std::string config = editor_text::ConfigLine(mCurrentLevelId, *balls, HighestScore());

    // 4 to 6: the three lines go together, or none does.
    SetShown(mSaveTip, false);
    const std::string folder = OutputFolder();
    std::string error;
    // Without a writer no error text is filled in, which is why the message below has words of its
    // own for an empty one.
    auto* writer = WriteCSV::Instance();
    if (!writer || !writer->WriteNewLines(folder,
                                          {{editor_text::kTypeFile, lines.type},
                                           {editor_text::kValueFile, lines.value},
                                           {editor_text::kConfigFile, config}},
                                          &error)) {
        ShowMessage("Level " + std::to_string(mCurrentLevelId) + " was not saved: " +
                    (error.empty() ? "no file writer" : error));
        return;
    }

    // 7. The counter moves on only once all three lines are in.
    auto* save = GameSaveData::Instance();
    // Only the stored id moves on. mCurrentLevelId keeps the number just saved, so the tip names
    // the right level and a test play afterwards still runs under it.
    if (!save || !save->Save(mCurrentLevelIdName, mCurrentLevelId + 1)) {
        ShowMessage("Level " + std::to_string(mCurrentLevelId) +
                    " was saved, but the next level id could not be stored.");
        return;
    }
    ClearMessage();
    if (mSaveTipText) mSaveTipText->SetText("Level " + std::to_string(mCurrentLevelId) + " saved");
    SetShown(mSaveTip, true);
}

// Asks for less than saving does: a play screen and a valid ball count are enough, with no tool,
// brick or row check. It writes no file and leaves the cells, the save tip and the level id alone,
// so the author can go on editing the same grid.
void UIEdit::PlayLevel() {
    UIGameLevel* play = gUIControl ? gUIControl->uiGameLevel.get() : nullptr;
    if (!play) {
        ShowMessage("There is no level play screen to play on.");
        return;
    }
    const std::optional<int> balls = ReadBallCount();
    if (!balls) return;
    ClearMessage();
    const std::vector<editor_text::Cell> cells = CurrentCells();
    const DataLevel level = editor_text::PlayRecord(mCurrentLevelId, *balls, HighestScore(),
                                                    editor_text::WriteGridLines(cells), cells);
    // Mode and level are set before the play screen is started, so both are in place when
    // StartPlayTest runs.
    gUIControl->mGameMode = 1;
    gUIControl->SetCurrentGameLevel(level);
    play->StartPlayTest(this);
    JumpTo(play);
}

// ---------------------------------------------------------------- messages and inputs

void UIEdit::ShowMessage(const std::string& text) {
    // Logged as well, so the reason can still be found when the template has no message text.
    engine::LogInfo("UIEdit: " + text);
    if (mMessageText) mMessageText->SetText(text);
    SetShown(mMessage, true);
}

void UIEdit::ClearMessage() {
    if (mMessageText) mMessageText->SetText("");
    SetShown(mMessage, false);
}

std::string UIEdit::Message() const {
    // A hidden message counts as none, whatever text its label still holds.
    if (!mMessage || !mMessage->ActiveSelf() || !mMessageText) return {};
    return mMessageText->GetText();
}

void UIEdit::SetInput(const Ref<engine::InputField>& input, const std::string& text) {
    if (input) input->SetText(text);
}

// ---------------------------------------------------------------- automation

nlohmann::json UIEdit::StateAnswer() const {
    nlohmann::json types = nlohmann::json::array(), values = nlohmann::json::array();
    for (auto& cell : mBrickElementItems) {
        if (!cell) continue;
        // The cell's own code, not the written one: a cell painted 11 is reported as 11 until a
        // save turns it into 15.
        types.push_back(cell->mType);
        values.push_back(cell->mValue);
    }
    // The row count comes from the cells that exist, not from the input field: 27 cells give 3
    // rows, even if another number has been typed since.
    return {{"levelId", mCurrentLevelId},
            {"tool", mElementType},
            {"rows", int(mBrickElementItems.size()) / editor_text::kColumns},
            {"types", std::move(types)},
            {"values", std::move(values)},
            {"bricks", int(mCurrentLevelBricks.size())},
            {"highestScore", HighestScore()},
            {"saved", mSaveTip && mSaveTip->ActiveSelf()},
            {"message", Message()},
            {"folder", OutputFolder()}};
}

// The strings are the names under which scenes and templates reach these fields and handlers, so
// renaming one here means renaming it there too.
void UIEdit::Describe(engine::ComponentType<UIEdit>& t) {
    UIDialog::Describe(t);
    t.Field("mScroll", &UIEdit::mScroll);
    t.Field("UIEditBrickElementParent", &UIEdit::UIEditBrickElementParent);
    t.Field("UIEditToolElementParent", &UIEdit::UIEditToolElementParent);
    t.Field("mRowCountInput", &UIEdit::mRowCountInput);
    t.Field("mBrickRankInput", &UIEdit::mBrickRankInput);
    t.Field("mBrickCountText", &UIEdit::mBrickCountText);
    t.Field("mCurrentLevelIdText", &UIEdit::mCurrentLevelIdText);
    t.Field("mCurrentHighestScoreText", &UIEdit::mCurrentHighestScoreText);
    t.Field("mThreeStarsScoreInput", &UIEdit::mThreeStarsScoreInput);
    t.Field("mBallCountInput", &UIEdit::mBallCountInput);
    t.Field("mSaveTip", &UIEdit::mSaveTip);
    t.Field("mSaveTipText", &UIEdit::mSaveTipText);
    t.Field("mMessage", &UIEdit::mMessage);
    t.Field("mMessageText", &UIEdit::mMessageText);
    t.Handler("ConfirmCreateBrickElementRow", &UIEdit::ConfirmCreateBrickElementRow);
    t.Handler("ShowEmptyBricks", &UIEdit::ShowEmptyBricks);
    t.Handler("HideEmptyBricks", &UIEdit::HideEmptyBricks);
    t.Handler("WriteCsv", &UIEdit::WriteCsv);
    t.Handler("PlayLevel", &UIEdit::PlayLevel);
}

PELLORIA_COMPONENT(UIEdit);
