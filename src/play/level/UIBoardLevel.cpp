#include "play/level/UIBoardLevel.h"

#include <algorithm>

#include "engine/Log.h"
#include "play/level/UIGameLevel.h"
#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewAddCoin.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/NewColumnLaser.h"
#include "play/pieces/NewCrossLaser.h"
#include "play/pieces/NewDoubleLife.h"
#include "play/pieces/NewFaker.h"
#include "play/pieces/NewRowlaser.h"
#include "play/pieces/NewShuffle.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

using engine::Node;
using engine::Ref;

namespace {

std::vector<UIBoardLevel::IntRow> SharedRows(const std::vector<std::vector<int>>& grid) {
    std::vector<UIBoardLevel::IntRow> rows;
    rows.reserve(grid.size());
    for (const auto& row : grid) rows.push_back(std::make_shared<std::vector<int>>(row));
    return rows;
}

template <class T>
void UpdateListed(const std::vector<Ref<T>>& items) {
    for (const auto& ref : items)
        if (T* item = ref.get(); item && !item->Removed()) item->UpdateState();
}

void PlayBreakBrick() {
    if (auto* s = Speaker::Instance()) s->PlayBreakBrick();
}

}  // namespace

// ---------------------------------------------------------------- the play screen

UIGameLevel* UIBoardLevel::Screen() { return gUIControl ? gUIControl->uiGameLevel.get() : nullptr; }

bool UIBoardLevel::ScreenPaused() const {
    UIGameLevel* screen = Screen();
    return screen && screen->GetPauseState();
}

bool UIBoardLevel::ScreenFinished() const {
    UIGameLevel* screen = Screen();
    return screen && screen->mFinishedGame;
}

void UIBoardLevel::ReportState(bool runProgress) {
    if (UIGameLevel* screen = Screen()) screen->UpdateState(mCurrentScore, GetRemainRow(), runProgress);
}

// ---------------------------------------------------------------- start of a level

void UIBoardLevel::StartLevelNewGame(const std::vector<std::vector<int>>& allBrickList,
                                     const std::vector<std::vector<int>>& allValueList,
                                     const std::vector<std::vector<std::string>>& allLayoutColorhexList) {
    mFinishedGame = false;
    mBoardAllBrickList = SharedRows(allBrickList);
    mBoardAllValueList = SharedRows(allValueList);
    mBoardAllColorHexList = allLayoutColorhexList;
    if (allValueList.size() < allBrickList.size() || allLayoutColorhexList.size() < allBrickList.size())
        engine::LogWarning("UIBoardLevel: the level's value or colour grid has fewer rows than its type grid (" +
                           std::to_string(allBrickList.size()) + " type rows); the missing cells stay empty");
    node()->SetAnchoredPosition({0, kStartY});
    ClearLists();
    mCurrentFloorIndex = 0;
    for (int i = 0; i < LevelRowCount() && i < kStartFloors; ++i) {
        mCurrentFloorIndex = i;
        DoCreateCurrentFloor();
    }
    mCurrentScore = 0;
    mBreakBrickNumPerShoot = 0;
    MoveToCurrentFloor(mCurrentFloorIndex + 1, [] {
        if (UIGameLevel* screen = Screen()) screen->ShowStartLevelChallenge(gUIControl->mGameLevelId + 1);
    });
    ReportState(false);
}

void UIBoardLevel::ClearLists() {
    mBoardBrickList.clear();
    mBoardValueList.clear();
    mAllBricks.clear();
    mDoubleLifeList.clear();
    mFakerList.clear();
    mShuffleList.clear();
    mRowLaserList.clear();
    mColumnLaserList.clear();
    mCrossLaserList.clear();
}

// ---------------------------------------------------------------- floors

void UIBoardLevel::DoCreateCurrentFloor() {
    const size_t i = size_t(mCurrentFloorIndex);
    if (i >= mBoardAllBrickList.size()) return;
    IntRow types = mBoardAllBrickList[i];
    // A value row missing from a short grid is a row of empty cells, shared like the others.
    while (mBoardAllValueList.size() <= i)
        mBoardAllValueList.push_back(std::make_shared<std::vector<int>>(types->size(), 0));
    IntRow values = mBoardAllValueList[i];
    static const std::vector<std::string> kNoColours;
    const auto& colours = i < mBoardAllColorHexList.size() ? mBoardAllColorHexList[i] : kNoColours;

    mBoardBrickList.push_back(types);
    mBoardValueList.push_back(values);
    Node* parent = mBrickParent ? mBrickParent.get() : node();
    const int row = mCurrentFloorIndex;
    const int maxValue = gUIControl ? gUIControl->mGameMaxValue : 0;
    const int colorful = gUIControl ? gUIControl->mGameColorful : 0;

    BrickRow bricks(types->size());
    for (size_t c = 0; c < types->size(); ++c) {
        const int column = int(c);
        const PieceCode piece = PieceForLevelCode((*types)[c]);
        switch (piece.kind) {
            case PieceKind::Brick: {
                const int value = c < values->size() ? (*values)[c] : 0;
                if (value < 1) break;
                if (NewBrick* brick = NewBrick::Create(piece.brickTemplate)) {
                    brick->InitColorBrick(maxValue, colorful, c < colours.size() ? colours[c] : std::string());
                    brick->Init(parent, row, column, value);
                    bricks[c] = brick;
                }
                break;
            }
            case PieceKind::AddBall:
                if (auto* item = NewAddBall::Create()) item->Init(parent, row, column);
                break;
            case PieceKind::AddCoin:
                if (auto* item = NewAddCoin::Create()) item->Init(parent, row, column);
                break;
            case PieceKind::DoubleLife:
                if (auto* item = NewDoubleLife::Create()) {
                    item->Init(parent, row, column);
                    mDoubleLifeList.push_back(item);
                }
                break;
            case PieceKind::Faker:
                if (auto* item = NewFaker::Create()) {
                    item->Init(parent, row, column);
                    mFakerList.push_back(item);
                }
                break;
            case PieceKind::Shuffle:
                if (auto* item = NewShuffle::Create()) {
                    item->Init(parent, row, column);
                    mShuffleList.push_back(item);
                }
                break;
            case PieceKind::RowLaser:
                if (auto* item = NewRowlaser::Create()) {
                    item->Init(parent, row, column);
                    mRowLaserList.push_back(item);
                }
                break;
            case PieceKind::ColumnLaser:
                if (auto* item = NewColumnLaser::Create()) {
                    item->Init(parent, row, column);
                    mColumnLaserList.push_back(item);
                }
                break;
            case PieceKind::CrossLaser:
                if (auto* item = NewCrossLaser::Create()) {
                    item->Init(parent, row, column);
                    mCrossLaserList.push_back(item);
                }
                break;
            case PieceKind::Empty: break;
        }
    }
    mAllBricks.push_back(std::move(bricks));
}

void UIBoardLevel::CreateCurrentFloor(const std::vector<int>& floorList, const std::vector<int>& brickValueList,
                                      const std::vector<std::string>& colorhexList) {
    // Builds the floor from rows given by hand: they become the level's rows of this floor.
    const size_t i = size_t(mCurrentFloorIndex);
    if (mBoardAllBrickList.size() <= i) mBoardAllBrickList.resize(i + 1);
    if (mBoardAllValueList.size() <= i) mBoardAllValueList.resize(i + 1);
    if (mBoardAllColorHexList.size() <= i) mBoardAllColorHexList.resize(i + 1);
    mBoardAllBrickList[i] = std::make_shared<std::vector<int>>(floorList);
    mBoardAllValueList[i] = std::make_shared<std::vector<int>>(brickValueList);
    mBoardAllColorHexList[i] = colorhexList;
    DoCreateCurrentFloor();
}

void UIBoardLevel::MoveToCurrentFloor(int floor, Callback<> finishCallback) {
    mMoveFloorCoroutine = StartTask(MoveFloor(floor, std::move(finishCallback)));
}

engine::Task UIBoardLevel::MoveFloor(int floor, Callback<> finishCallback) {
    mMovingFloor = true;
    if (floor == 1) co_await engine::WaitSeconds(0.3);
    while (ScreenPaused()) co_await engine::NextFrame();
    if (ScreenFinished()) co_return;  // the board stays marked as moving

    mBreakBrickNumPerShoot = 0;
    for (auto& brick : LiveBricks()) brick->EnableColliders();
    UpdateSituation();

    Node* board = node();
    const float y = board->AnchoredPosition().y;
    const float to = y - float(floor) * UIControl::SLIDELENGTH;
    engine::FloatTweenPtr tween = engine::TweenAnchorPosY(board, to, floor == 1 ? 0.2f : 0.5f);
    if (floor == 1) tween->SetEase(engine::Ease::OutBack);
    Ref<UIBoardLevel> self = this;
    tween->OnComplete([self, finishCallback] {
        if (auto* s = Speaker::Instance()) s->PlayNextFloor();
        if (self) self->mMovingFloor = false;
        if (finishCallback) finishCallback();
    });
    mMoveTween = tween;
}

void UIBoardLevel::NextFloor() {
    if (!mFinishedGame) {
        mCurrentFloorIndex += 1;
        if (mCurrentFloorIndex < LevelRowCount()) DoCreateCurrentFloor();
        MoveToCurrentFloor(1);
        ReportState(true);
        if (mCurrentFloorIndex < LevelRowCount() - 1 || !CheckFinishGame()) return;
    }
    StartFinishedGame();
}

void UIBoardLevel::UpdateSituation() {
    UpdateListed(mDoubleLifeList);
    UpdateListed(mFakerList);
    UpdateListed(mShuffleList);
    UpdateListed(mRowLaserList);
    UpdateListed(mColumnLaserList);
    UpdateListed(mCrossLaserList);
    const int currentFloor = mCurrentFloorIndex + 1;
    for (auto& brick : LiveBricks()) brick->UpdateWarningState(currentFloor);
}

// ---------------------------------------------------------------- winning

bool UIBoardLevel::CheckFinishGame() {
    if (mFinishedGame) return true;
    if (mCurrentFloorIndex < LevelRowCount() - 1) return false;
    for (const auto& row : mAllBricks)
        for (const auto& brick : row)
            if (brick) return false;
    mFinishedGame = true;
    return true;
}

void UIBoardLevel::StartFinishedGame() { mFinishedGameCoroutine = StartTask(FinishedGame()); }

engine::Task UIBoardLevel::FinishedGame() {
    while (ScreenPaused()) co_await engine::NextFrame();
    if (ScreenFinished()) co_return;
    ReportState(true);
    if (UIGameLevel* screen = Screen()) screen->ShowGameWin();
}

int UIBoardLevel::StarsFor(int score, int targetScore) {
    const int third = targetScore / 3;
    // A target below 3 has no third to divide by: any score reaches it.
    if (third <= 0) return 3;
    const int q = score / third;
    return q <= 0 ? 1 : q >= 3 ? 3 : q;
}

int UIBoardLevel::GetLevelStar() const {
    return StarsFor(mCurrentScore, gUIControl ? gUIControl->mGameLevelTargetScore : 0);
}

std::string UIBoardLevel::GetRemainRow() const {
    const int rows = LevelRowCount();
    if (mCurrentFloorIndex + 1 >= rows) return {};
    return "Row " + std::to_string(mCurrentFloorIndex + 1) + "/" + std::to_string(rows);
}

// ---------------------------------------------------------------- cells

void UIBoardLevel::RemoveBrickItem(int row, int column) {
    if (BrickAt(row, column)) {
        mCurrentScore += 10 * (mBreakBrickNumPerShoot + 1);
        mBreakBrickNumPerShoot += 1;
        ReportState(true);
    }
    if (row < 0 || row >= int(mAllBricks.size())) return;
    if (column >= 0 && column < int(mAllBricks[size_t(row)].size())) mAllBricks[size_t(row)][size_t(column)] = nullptr;
    auto& types = *mBoardBrickList[size_t(row)];
    if (column >= 0 && column < int(types.size())) types[size_t(column)] = 0;
    auto& values = *mBoardValueList[size_t(row)];
    if (column >= 0 && column < int(values.size())) values[size_t(column)] = 0;
}

void UIBoardLevel::RemoveOtherItem(int row, int column) {
    if (row < 0 || row >= int(mBoardBrickList.size())) return;
    auto& types = *mBoardBrickList[size_t(row)];
    if (column >= 0 && column < int(types.size())) types[size_t(column)] = 0;
}

void UIBoardLevel::UpdateBrickValue(int row, int column) {
    if (row < 0 || row >= int(mBoardValueList.size())) return;
    auto& values = *mBoardValueList[size_t(row)];
    if (column >= 0 && column < int(values.size())) values[size_t(column)] -= 1;
}

void UIBoardLevel::SetBrickValue(int row, int column, int value) {
    if (row < 0 || row >= int(mBoardValueList.size())) return;
    auto& values = *mBoardValueList[size_t(row)];
    if (column >= 0 && column < int(values.size())) values[size_t(column)] = value;
}

NewBrick* UIBoardLevel::BrickAt(int row, int column) const {
    if (row < 0 || row >= int(mAllBricks.size())) return nullptr;
    const BrickRow& r = mAllBricks[size_t(row)];
    if (column < 0 || column >= int(r.size())) return nullptr;
    return r[size_t(column)].get();
}

// ---------------------------------------------------------------- queries

void UIBoardLevel::AppendLive(BrickList& out, int row, int column) const {
    if (NewBrick* brick = BrickAt(row, column)) out.push_back(brick);
}

UIBoardLevel::BrickList UIBoardLevel::LiveBricks() const {
    BrickList out;
    for (int r = 0; r < int(mAllBricks.size()); ++r)
        for (int c = 0; c < int(mAllBricks[size_t(r)].size()); ++c) AppendLive(out, r, c);
    return out;
}

UIBoardLevel::BrickList UIBoardLevel::GetRowBricks(int rowIndex) const {
    BrickList out;
    if (rowIndex < 0 || rowIndex >= int(mAllBricks.size())) return out;
    for (int c = 0; c < int(mAllBricks[size_t(rowIndex)].size()); ++c) AppendLive(out, rowIndex, c);
    return out;
}

UIBoardLevel::BrickList UIBoardLevel::GetColumnBricks(int columnIndex) const {
    BrickList out;
    const int rows = int(mAllBricks.size());
    for (int r = std::max(0, rows - MAXBRICKROWS); r < rows; ++r) AppendLive(out, r, columnIndex);
    return out;
}

UIBoardLevel::BrickList UIBoardLevel::GetCrossBricks(int rowIndex, int columnIndex) const {
    BrickList out = GetRowBricks(rowIndex);
    const int rows = int(mAllBricks.size());
    for (int r = std::max(0, rows - MAXBRICKROWS); r < rows; ++r)
        if (r != rowIndex) AppendLive(out, r, columnIndex);
    return out;
}

UIBoardLevel::BrickList UIBoardLevel::GetAroundBricks(int rowIndex, int columnIndex) const {
    BrickList out;
    const int rows = int(mAllBricks.size());
    if (rowIndex < 0 || rowIndex >= rows) return out;
    const int width = int(mAllBricks[size_t(rowIndex)].size());
    static constexpr int kAround[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (const auto& d : kAround) {
        const int r = rowIndex + d[0], c = columnIndex + d[1];
        if (c < 0 || c >= width || r >= rows || r < 0) continue;
        AppendLive(out, r, c);
    }
    return out;
}

// ---------------------------------------------------------------- clearing and props

void UIBoardLevel::RemoveRowBrick(int rowFrom, int rowNum) {
    if (rowNum > 0) {
        bool killed = false;
        for (int r = std::max(rowFrom, 0); r < rowFrom + rowNum && r < int(mAllBricks.size()); ++r)
            for (int c = 0; c < int(mAllBricks[size_t(r)].size()); ++c)
                if (NewBrick* brick = BrickAt(r, c)) {
                    brick->BrickDead({}, false);
                    killed = true;
                }
        mBreakBrickNumPerShoot = 0;
        if (killed) PlayBreakBrick();
    } else {
        mBreakBrickNumPerShoot = 0;
    }
    ReportState(true);
    if (CheckFinishGame()) StartFinishedGame();
}

void UIBoardLevel::BricksCutValue() {
    for (auto& brick : LiveBricks()) brick->CutValue();
    PlayBreakBrick();
}

void UIBoardLevel::BricksCutRow() {
    for (int r = 0; r < int(mAllBricks.size()); ++r)
        if (!GetRowBricks(r).empty()) {
            RemoveRowBrick(r, 1);
            return;
        }
}

void UIBoardLevel::ContinueGame(int rowFrom) {
    RemoveRowBrick(rowFrom, 3);
    UpdateSituation();
}

void UIBoardLevel::DestroyAllChild() {
    StopTask(mMoveFloorCoroutine);
    StopTask(mFinishedGameCoroutine);
    mMoveFloorCoroutine.Reset();
    mFinishedGameCoroutine.Reset();
    bool killed = false;
    if (Node* parent = mBrickParent.get()) {
        std::vector<Ref<Node>> children;
        children.reserve(parent->ChildCount());
        for (const auto& child : parent->Children()) children.emplace_back(child.get());
        for (auto& ref : children) {
            Node* child = ref.get();
            // A piece that already went this frame is not cleared twice.
            if (!child || child->DestroyQueued()) continue;
            if (NewBrick* brick = child->GetComponent<NewBrick>()) {
                brick->BrickDead({}, false);
                killed = true;
            } else {
                Node::Destroy(child);
            }
        }
    }
    if (killed) PlayBreakBrick();
    ClearLists();
}

PELLORIA_COMPONENT(UIBoardLevel);
