/*
 * Turns grid codes into piece kinds and runs a numbered brick from creation to death. Create fixes
 * the special kind from the template number, InitColorBrick sets the colour ramp, and Init places
 * the brick and paints its value, so the ramp has to be set first. BrickHit takes a point off and
 * at zero goes to BrickDead, which clears the cell, runs the callback and fires any special
 * effect. That effect calls BrickDead on its targets in turn, so one hit can run through a whole
 * chain.
 */
#include "play/pieces/NewBrick.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Template.h"
#include "play/PlayContract.h"
#include "play/pieces/Speaker.h"
#include "shell/LayerManager.h"
#include "shell/UIControl.h"

using engine::Color;
using engine::Node;
using engine::Ref;
using engine::Vec3;

// ---------------------------------------------------------------- type codes

namespace {

// Several codes may give the same piece, as 6 and 14 do. A code not listed, such as 0 or 4, gives
// Empty, and anything but a brick keeps brickTemplate at -1.
PieceCode SharedPiece(int code) {
    switch (code) {
        case 1: return {PieceKind::Brick, 0};
        case -1: return {PieceKind::Brick, 1};
        case -2: return {PieceKind::Brick, 2};
        case -3: return {PieceKind::Brick, 3};
        case -4: return {PieceKind::Brick, 4};
        case 2: return {PieceKind::AddBall};
        case 3: return {PieceKind::AddCoin};
        case 5: return {PieceKind::DoubleLife};
        case 6:
        case 14: return {PieceKind::Faker};
        case 7: return {PieceKind::Shuffle};
        case 8:
        case 11: return {PieceKind::RowLaser};
        case 9:
        case 12: return {PieceKind::ColumnLaser};
        case 10:
        case 13: return {PieceKind::CrossLaser};
        // Codes 15 to 18 lead to templates 5 to 8, the ones Create marks as bomb, row, column and
        // cross bricks.
        case 15: return {PieceKind::Brick, 5};
        case 16: return {PieceKind::Brick, 6};
        case 17: return {PieceKind::Brick, 7};
        case 18: return {PieceKind::Brick, 8};
        default: return {};
    }
}

}  // namespace

PieceCode PieceForLevelCode(int code) { return SharedPiece(code); }

// 19 and 20 are caught before the shared table, which would make them Empty; in a level grid the
// same codes therefore place nothing.
PieceCode PieceForEndlessCode(int code) {
    if (code == 19) return {PieceKind::Brick, 9};
    if (code == 20) return {PieceKind::Brick, 10};
    return SharedPiece(code);
}

// ---------------------------------------------------------------- the current board and helpers

namespace {

// Runs f on the board of the current game mode, if there is one.
template <class F>
void OnBoard(F&& f) {
    if (PlayBoard* board = UIControl::CurrentBoard()) f(*board);
}

int BallLayer() {
    auto* layers = LayerManager::Instance();
    return layers ? layers->LayerBall : 8;
}

Speaker* Sounds() { return Speaker::Instance(); }

int HexDigit(char ch) {
    // The cast matters: tolower is undefined for a negative char other than EOF, which a non-ASCII
    // byte can be.
    ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- creation and placement

NewBrick* NewBrick::Create(int type) {
    if (type < 0 || type >= kTemplateCount) {
        engine::LogWarning("NewBrick: no brick template " + std::to_string(type));
        return nullptr;
    }
    Node* n = engine::Instantiate(kTemplatePrefix + std::to_string(type), nullptr);
    if (!n) return nullptr;
    auto* brick = n->GetComponent<NewBrick>();
    if (!brick) {
        engine::LogWarning("NewBrick: template " + std::to_string(type) + " holds no brick");
        Node::Destroy(n);
        return nullptr;
    }
    if (brick->mColorAnim) brick->mColorAnim->Restart(true);
    brick->isBombBrick = type == 5;
    brick->isRowLaserBrick = type == 6;
    brick->isColumnBrick = type == 7;
    brick->isCrossBrick = type == 8;
    return brick;
}

void NewBrick::Init(Node* parent, int row, int column, int rank) {
    Node* n = node();
    n->SetParent(parent);
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    if (mRankText) mRankText->node()->SetLocalScale(1.0f);
    mRow = row;
    mColumn = column;
    mRank = rank;
    // With a step of 65, column 2 and row 3 land at (130, 195).
    n->SetAnchoredPosition({float(column) * UIControl::SLIDELENGTH, float(row) * UIControl::SLIDELENGTH});
    UpdateState();
    // Growth starts from nothing; OutBack runs a little past full size before it settles at 1.
    n->SetLocalScale(0.0f);
    engine::TweenScale(n, 1.0f, 0.3f)->SetEase(engine::Ease::OutBack);
}

// ---------------------------------------------------------------- colour

bool NewBrick::ParseColorHex(const std::string& hex, Color& out) {
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    // Alpha stays at 255 when the text has only three or six digits.
    int v[4] = {255, 255, 255, 255};
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    for (size_t c = 0; c < channels; ++c) {
        if (shortForm) {
            int d = HexDigit(hex[c]);
            if (d < 0) return false;
            v[c] = d * 17;  // "F" stands for "FF"
        } else {
            int hi = HexDigit(hex[2 * c]), lo = HexDigit(hex[2 * c + 1]);
            if (hi < 0 || lo < 0) return false;
            // The pair "80" gives 8 * 16 + 0 = 128.
            v[c] = hi * 16 + lo;
        }
    }
    // Written only once every digit has parsed, so malformed text leaves the caller's colour
    // untouched.
    out = Color::FromBytes(v[0], v[1], v[2], v[3]);
    return true;
}

void NewBrick::InitColorBrick(int maxvalue, int iscolorful, const std::string& colorhex) {
    isColorful = iscolorful;
    if (iscolorful == 1) {
        Color c;
        // With malformed text the face keeps its present colour, and since isColorful is already
        // 1, UpdateState will not recolour it from the value either.
        if (ParseColorHex(colorhex, c)) {
            if (mFace) mFace->color = c;
        } else {
            engine::LogDebug("cannot analysis colorhex = " + colorhex);
        }
        return;
    }
    // A level without a maximum value would divide by zero: its bricks keep the light end of the ramp.
    if (maxvalue > 0) {
        const float m = float(maxvalue);
        // The rate is the drop per point of value. For red, with a maximum of 20, it is (163 - 81)
        // / 20 = 4.1, so a value of 10 gives 163 - 41 = 122 and a value of 20 gives 81.
        mColorRate = {(mColorMin.x - mColorMax.x) / m, (mColorMin.y - mColorMax.y) / m,
                      (mColorMin.z - mColorMax.z) / m};
    } else {
        mColorRate = {0, 0, 0};
    }
}

Color NewBrick::ColorForRank(int rank) const {
    auto channel = [rank](float min, float rate) {
        // The clamp covers values above the level's maximum: at the rate of 4.1, a value of 40
        // gives 163 - 164 = -1, which becomes 0.
        return std::clamp((min - rate * float(rank)) / 255.0f, 0.0f, 1.0f);
    };
    return {channel(mColorMin.x, mColorRate.x), channel(mColorMin.y, mColorRate.y),
            channel(mColorMin.z, mColorRate.z), 1.0f};
}

Color NewBrick::FaceColor() const { return mFace ? mFace->color : Color::White(); }

void NewBrick::UpdateState() {
    if (mRankText) mRankText->SetText(std::to_string(mRank));
    if (isColorful != 1 && mFace) mFace->color = ColorForRank(mRank);
}

Vec3 NewBrick::WorldPosition3() const { return Vec3(node()->WorldPosition()); }

void NewBrick::EnableColliders() {
    for (auto* c : node()->GetComponents<engine::Collider2D>()) c->SetEnabled(true);
}

// ---------------------------------------------------------------- hits and death

void NewBrick::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // Recalled balls (another layer) pass without a hit.
    if (collision.node && collision.node->Layer() == BallLayer()) BrickHit();
}

void NewBrick::BrickHit() {
    // A brick at zero may still be touched before its object goes; such contacts must not break it
    // a second time.
    if (mRank <= 0) return;
    mRank -= 1;
    if (mRank == 0) {
        if (auto* s = Sounds()) s->PlayBreakBrick();
        BrickDead(MakeCheckPoint(), true);
        return;
    }
    if (auto* s = Sounds()) s->PlayHitBrick();
    if (mColorAnim) mColorAnim->Restart();
    UpdateState();
    OnBoard([&](auto& board) { board.UpdateBrickValue(mRow, mColumn); });
}

Callback<> NewBrick::MakeCheckPoint() {
    // The callback holds a Ref and not a bare this, so it does nothing if it runs after the brick
    // is gone.
    Ref<NewBrick> self = this;
    return Callback<>([self] {
        NewBrick* brick = self.get();
        if (!brick) return;
        if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->BrickBroken(*brick);
    });
}

void NewBrick::BrickDead(Callback<> checkPoint, bool brickPropEffect) {
    if (gUIControl) gUIControl->ShowBrickBreakEffect(WorldPosition3(), FaceColor());
    // The cell is cleared before the effect asks the board for targets. If it were not, two
    // neighbouring bombs would keep finding and killing each other without end.
    OnBoard([&](auto& board) { board.RemoveBrickItem(mRow, mColumn); });
    if (checkPoint) checkPoint();
    if (brickPropEffect) BrickPropEffect();
    // Destroyed last, because the callback and the effect still read this brick's row, column and
    // position.
    Node::Destroy(node());
}

void NewBrick::BrickPropEffect() {
    if (!isBombBrick && !isRowLaserBrick && !isColumnBrick && !isCrossBrick) return;
    if (auto* s = Sounds()) s->PlayBomb();
    const Vec3 at = WorldPosition3();
    // Refs let the loop below skip a target whose object has gone. Without a board the list stays
    // empty, and only the sound and the visual effect play.
    std::vector<Ref<NewBrick>> targets;
    if (isBombBrick) {
        if (gUIControl) gUIControl->ShowBomb(at);
        OnBoard([&](auto& board) { targets = board.GetAroundBricks(mRow, mColumn); });
    } else if (isRowLaserBrick) {
        if (gUIControl) gUIControl->ShowRowLaserEffect(at);
        OnBoard([&](auto& board) { targets = board.GetRowBricks(mRow); });
    } else if (isColumnBrick) {
        if (gUIControl) gUIControl->ShowColumnEffect(at);
        OnBoard([&](auto& board) { targets = board.GetColumnBricks(mColumn); });
    } else {
        if (gUIControl) gUIControl->ShowCrossLaserEffect(at);
        OnBoard([&](auto& board) { targets = board.GetCrossBricks(mRow, mColumn); });
    }
    // The list was taken before any target died: a target already killed by an earlier target's chain
    // dies again (its burst shows twice; the board scores it once). Each target that is special fires at
    // once, so chains run depth first.
    for (auto& target : targets)
        if (NewBrick* t = target.get()) t->BrickDead(MakeCheckPoint(), true);
}

void NewBrick::CutValue() {
    // The burst shows even for a brick of value 1, which then keeps its value.
    if (gUIControl) gUIControl->ShowBrickBreakEffect(WorldPosition3(), FaceColor());
    if (mRank < 2) return;
    // 7 becomes 4 and 2 becomes 1, so a cut never brings a brick to zero and never breaks it.
    mRank = (mRank + 1) / 2;  // half, rounded up
    UpdateState();
    OnBoard([&](auto& board) { board.SetBrickValue(mRow, mColumn, mRank); });
}

void NewBrick::UpdateWarningState(int currentFloor) {
    // An exact match, not a range: a brick in row 3 starts to pulse only on a call with floor 15,
    // and a call that skips that floor does not start it.
    if (currentFloor - mRow != kWarningDistance) return;
    // A pulse already running is left alone, so repeated calls for the same floor do not stack
    // tweens on the text.
    if (warningTween_ && warningTween_->IsActive()) return;
    if (!mRankText) return;
    auto pulse = engine::TweenScale(mRankText->node(), 1.5f, 0.5f);
    pulse->SetEase(engine::Ease::OutBounce).SetLoops(-1, engine::LoopType::Restart);
    // Kept so that IsWarning and the test above can tell that the endless pulse is running.
    warningTween_ = pulse;
}

PELLORIA_COMPONENT(NewBrick);
