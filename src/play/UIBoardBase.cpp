/*
 * Keeps the floor grid as parallel rows of types, values and brick references, indexed by floor
 * with floor 0 lowest. CreateFloorPieces appends one floor to all three and puts the items that
 * need refreshing in lists of their own. MoveToCurrentFloor slides the board down and refreshes
 * pieces through UpdateSituation. Brick queries go through BrickAt, so emptied slots and cells
 * outside the grid yield nothing. Clearing breaks bricks quietly with one shared sound, and
 * DestroyAllChild drops the grids last.
 */
#include "play/UIBoardBase.h"

#include <algorithm>

#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewAddCoin.h"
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

template <class T>
void UpdateListed(const std::vector<Ref<T>>& items) {
    // Item lists are not pruned when an item goes, so gone or removed entries are skipped here.
    for (const auto& ref : items)
        if (T* item = ref.get(); item && !item->Removed()) item->UpdateState();
}

void PlayBreakBrick() {
    if (auto* s = Speaker::Instance()) s->PlayBreakBrick();
}

// Creates an item of class T on the board and, when a list is given, lists it.
template <class T>
void PlaceItem(Node* parent, int row, int column, std::vector<Ref<T>>* list = nullptr) {
    if (T* item = T::Create()) {
        item->Init(parent, row, column);
        if (list) list->push_back(item);
    }
}

}  // namespace

// ---------------------------------------------------------------- floors

void UIBoardBase::CreateFloorPieces(IntRow types, IntRow values, PieceCode (*codeTable)(int),
                                    const std::function<void(NewBrick&, int column)>& prepare) {
    // Stores the row pointers, not copies: a later cell change also reaches any other holder of
    // the same row.
    mBoardBrickList.push_back(types);
    mBoardValueList.push_back(values);
    Node* parent = mBrickParent ? mBrickParent.get() : node();
    // Pieces take this as their row, while the lists simply grow by one. It must equal the number
    // of floors already appended, or cell updates would hit another floor.
    const int row = mCurrentFloorIndex;

    // As wide as the type row, with null where no brick stands, so a column number fits both rows.
    BrickRow bricks(types->size());
    for (size_t c = 0; c < types->size(); ++c) {
        const int column = int(c);
        const PieceCode piece = codeTable((*types)[c]);
        switch (piece.kind) {
            case PieceKind::Brick: {
                // A value row shorter than the type row counts as 0 there, which makes no brick.
                const int value = c < values->size() ? (*values)[c] : 0;
                if (value < 1) break;
                if (NewBrick* brick = NewBrick::Create(piece.brickTemplate)) {
                    if (prepare) prepare(*brick, column);
                    brick->Init(parent, row, column, value);
                    bricks[c] = brick;
                }
                break;
            }
            // Extra balls and coins go unlisted, so UpdateSituation does not touch them.
            case PieceKind::AddBall: PlaceItem<NewAddBall>(parent, row, column); break;
            case PieceKind::AddCoin: PlaceItem<NewAddCoin>(parent, row, column); break;
            case PieceKind::DoubleLife: PlaceItem(parent, row, column, &mDoubleLifeList); break;
            case PieceKind::Faker: PlaceItem(parent, row, column, &mFakerList); break;
            case PieceKind::Shuffle: PlaceItem(parent, row, column, &mShuffleList); break;
            case PieceKind::RowLaser: PlaceItem(parent, row, column, &mRowLaserList); break;
            case PieceKind::ColumnLaser: PlaceItem(parent, row, column, &mColumnLaserList); break;
            case PieceKind::CrossLaser: PlaceItem(parent, row, column, &mCrossLaserList); break;
            case PieceKind::Empty: break;
        }
    }
    mAllBricks.push_back(std::move(bricks));
}

// Only forgets references and rows; it destroys no node and leaves mCurrentFloorIndex as it is.
void UIBoardBase::ClearLists() {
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

void UIBoardBase::MoveToCurrentFloor(int floor, Callback<> finishCallback) {
    // The handle lets DestroyAllChild stop a move that is still waiting to start.
    mMoveFloorCoroutine = StartTask(MoveFloor(floor, std::move(finishCallback)));
}

engine::Task UIBoardBase::MoveFloor(int floor, Callback<> finishCallback) {
    mMovingFloor = true;
    // A single floor waits briefly, then slides in 0.2 seconds with an overshoot; other counts
    // start at once and take 0.5.
    if (floor == 1) co_await engine::WaitSeconds(0.3);
    while (ScreenPaused()) co_await engine::NextFrame();
    if (ScreenFinished()) co_return;  // the board stays marked as moving

    OnMoveStarting();
    for (auto& brick : LiveBricks()) brick->EnableColliders();
    UpdateSituation();

    Node* board = node();
    const float y = board->AnchoredPosition().y;
    // With a slide length of 65, a board at -130 moving 3 floors ends at -325.
    const float to = y - float(floor) * UIControl::SLIDELENGTH;
    engine::FloatTweenPtr tween = engine::TweenAnchorPosY(board, to, floor == 1 ? 0.2f : 0.5f);
    if (floor == 1) tween->SetEase(engine::Ease::OutBack);
    Ref<UIBoardBase> self = this;
    // The board may be gone when the tween ends, hence the check. The flag is cleared before the
    // callback, which therefore sees the move as finished.
    tween->OnComplete([self, finishCallback] {
        if (auto* s = Speaker::Instance()) s->PlayNextFloor();
        if (self) self->mMovingFloor = false;
        if (finishCallback) finishCallback();
    });
    mMoveTween = tween;
}

void UIBoardBase::UpdateSituation() {
    UpdateListed(mDoubleLifeList);
    UpdateListed(mFakerList);
    UpdateListed(mShuffleList);
    UpdateListed(mRowLaserList);
    UpdateListed(mColumnLaserList);
    UpdateListed(mCrossLaserList);
    // Turns the zero-based index into a floor count: index 6 is passed as 7.
    const int currentFloor = mCurrentFloorIndex + 1;
    for (auto& brick : LiveBricks()) brick->UpdateWarningState(currentFloor);
}

// ---------------------------------------------------------------- cells

void UIBoardBase::RemoveBrickItem(int row, int column) {
    // Clears the reference, type and value, each with its own range check. Nulling the reference
    // is what takes the brick out of the queries.
    if (row < 0 || row >= int(mAllBricks.size())) return;
    if (column >= 0 && column < int(mAllBricks[size_t(row)].size())) mAllBricks[size_t(row)][size_t(column)] = nullptr;
    if (row < int(mBoardBrickList.size())) {
        auto& types = *mBoardBrickList[size_t(row)];
        if (column >= 0 && column < int(types.size())) types[size_t(column)] = 0;
    }
    if (row < int(mBoardValueList.size())) {
        auto& values = *mBoardValueList[size_t(row)];
        if (column >= 0 && column < int(values.size())) values[size_t(column)] = 0;
    }
}

void UIBoardBase::RemoveOtherItem(int row, int column) {
    // Touches the type only; the cell's value stays.
    if (row < 0 || row >= int(mBoardBrickList.size())) return;
    auto& types = *mBoardBrickList[size_t(row)];
    if (column >= 0 && column < int(types.size())) types[size_t(column)] = 0;
}

void UIBoardBase::UpdateBrickValue(int row, int column) {
    // Changes the saved number only. A cell going from 1 to 0 keeps its type and brick until
    // RemoveBrickItem is called.
    if (row < 0 || row >= int(mBoardValueList.size())) return;
    auto& values = *mBoardValueList[size_t(row)];
    if (column >= 0 && column < int(values.size())) values[size_t(column)] -= 1;
}

void UIBoardBase::SetBrickValue(int row, int column, int value) {
    if (row < 0 || row >= int(mBoardValueList.size())) return;
    auto& values = *mBoardValueList[size_t(row)];
    if (column >= 0 && column < int(values.size())) values[size_t(column)] = value;
}

NewBrick* UIBoardBase::BrickAt(int row, int column) const {
    if (row < 0 || row >= int(mAllBricks.size())) return nullptr;
    const BrickRow& r = mAllBricks[size_t(row)];
    if (column < 0 || column >= int(r.size())) return nullptr;
    return r[size_t(column)].get();
}

// ---------------------------------------------------------------- queries

void UIBoardBase::AppendLive(BrickList& out, int row, int column) const {
    if (NewBrick* brick = BrickAt(row, column)) out.push_back(brick);
}

UIBoardBase::BrickList UIBoardBase::LiveBricks() const {
    BrickList out;
    for (int r = 0; r < int(mAllBricks.size()); ++r)
        for (int c = 0; c < int(mAllBricks[size_t(r)].size()); ++c) AppendLive(out, r, c);
    return out;
}

int UIBoardBase::LowestFloorWithBrick() const {
    for (int r = 0; r < int(mAllBricks.size()); ++r)
        if (!GetRowBricks(r).empty()) return r;
    return -1;
}

UIBoardBase::BrickList UIBoardBase::GetRowBricks(int rowIndex) const {
    BrickList out;
    if (rowIndex < 0 || rowIndex >= int(mAllBricks.size())) return out;
    for (int c = 0; c < int(mAllBricks[size_t(rowIndex)].size()); ++c) AppendLive(out, rowIndex, c);
    return out;
}

UIBoardBase::BrickList UIBoardBase::GetColumnBricks(int columnIndex) const {
    BrickList out;
    const int rows = int(mAllBricks.size());
    // With 20 floors this covers 7 to 19; with 13 or fewer it starts at 0.
    for (int r = std::max(0, rows - MAXBRICKROWS); r < rows; ++r) AppendLive(out, r, columnIndex);
    return out;
}

UIBoardBase::BrickList UIBoardBase::GetCrossBricks(int rowIndex, int columnIndex) const {
    // The row part is not bound to the newest floors, unlike the column part. The brick at the
    // crossing comes in with the row, so the loop skips that floor to avoid listing it twice.
    BrickList out = GetRowBricks(rowIndex);
    const int rows = int(mAllBricks.size());
    for (int r = std::max(0, rows - MAXBRICKROWS); r < rows; ++r)
        if (r != rowIndex) AppendLive(out, r, columnIndex);
    return out;
}

UIBoardBase::BrickList UIBoardBase::GetAroundBricks(int rowIndex, int columnIndex) const {
    BrickList out;
    const int rows = int(mAllBricks.size());
    // Must come before the width is read from this row.
    if (rowIndex < 0 || rowIndex >= rows) return out;
    const int width = int(mAllBricks[size_t(rowIndex)].size());
    // Row and column offsets without the centre. From cell (0, 0) on a larger grid the result
    // order is (1, 0), (1, 1), (0, 1).
    static constexpr int kAround[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (const auto& d : kAround) {
        const int r = rowIndex + d[0], c = columnIndex + d[1];
        if (c < 0 || c >= width || r >= rows || r < 0) continue;
        AppendLive(out, r, c);
    }
    return out;
}

UIBoardBase::Grid UIBoardBase::TypeGrid() const {
    Grid out;
    // Copies the cells, so later play does not alter the result; a null row becomes an empty one
    // and keeps its place.
    for (const auto& row : mBoardBrickList) out.push_back(row ? *row : std::vector<int>());
    return out;
}

UIBoardBase::Grid UIBoardBase::ValueGrid() const {
    Grid out;
    for (const auto& row : mBoardValueList) out.push_back(row ? *row : std::vector<int>());
    return out;
}

// ---------------------------------------------------------------- clearing

bool UIBoardBase::BreakRowsQuietly(int rowFrom, int rowNum) {
    bool killed = false;
    // A start below 0 is clipped without extending the range: rowFrom -1 with rowNum 3 covers
    // floors 0 and 1.
    for (int r = std::max(rowFrom, 0); r < rowFrom + rowNum && r < int(mAllBricks.size()); ++r)
        for (int c = 0; c < int(mAllBricks[size_t(r)].size()); ++c)
            if (NewBrick* brick = BrickAt(r, c)) {
                brick->BrickDead({}, false);
                killed = true;
            }
    if (killed) PlayBreakBrick();
    return killed;
}

void UIBoardBase::CutAllValues() {
    // LiveBricks returns a separate list, so the loop holds even if a brick leaves the grid
    // meanwhile.
    for (auto& brick : LiveBricks()) brick->CutValue();
    PlayBreakBrick();
}

void UIBoardBase::DestroyAllChild() {
    // Stopped first, so a waiting move cannot wake up on a cleared board.
    StopTask(mMoveFloorCoroutine);
    mMoveFloorCoroutine.Reset();
    bool killed = false;
    if (Node* parent = mBrickParent.get()) {
        // Walks a copy of references, since breaking or destroying a piece may change the parent's
        // child list.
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
