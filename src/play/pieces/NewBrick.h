#pragma once
// One numbered block of a board, in either mode. A ball hit takes one point off its value; at zero it
// breaks, and the four special kinds take their neighbourhood, row, column or both with them. The
// brick does not know its board: it reports to the controller's current board and play screen.
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/TweenAnimation.h"
#include "shell/Callback.h"

// What a cell of a type grid makes: a brick of a template, an item, or nothing.
enum class PieceKind {
    Empty,
    Brick,
    AddBall,
    AddCoin,
    DoubleLife,
    Faker,
    Shuffle,
    RowLaser,
    ColumnLaser,
    CrossLaser,
};

struct PieceCode {
    PieceKind kind = PieceKind::Empty;
    int brickTemplate = -1;  // for bricks: the N of "Prefabs/NewBrick<N>"
};

// The brick type codes of a level's (or the endless board's) type grid.
PieceCode PieceForLevelCode(int code);
PieceCode PieceForEndlessCode(int code);

class NewBrick : public engine::Component {
public:
    static constexpr const char* kTemplatePrefix = "Prefabs/NewBrick";
    static constexpr int kTemplateCount = 11;
    // A brick one floor above the dead line pulses: its row is this many floors below the next floor.
    static constexpr int kWarningDistance = 12;

    // ---- from the template
    engine::Ref<engine::SpriteRenderer> mFace;
    engine::Ref<engine::Text> mRankText;
    engine::Ref<engine::TweenAnimation> mColorAnim;

    // ---- state
    int mRow = 0;     // floor index on the board (set by Init)
    int mColumn = 0;  // 0..8 (set by Init)
    int mRank = 10;
    bool isBombBrick = false;
    bool isRowLaserBrick = false;
    bool isColumnBrick = false;
    bool isCrossBrick = false;
    // Colour ramp in 0..255 units: mColorMax at the level's maximum value, mColorMin at 0.
    engine::Vec3 mColorMax{81, 61, 56};
    engine::Vec3 mColorMin{163, 139, 114};
    engine::Vec3 mColorRate{0, 0, 0};
    int isColorful = 0;

    // Instantiates "Prefabs/NewBrick<type>" (under the scene root until Init places it) and sets the
    // special kind of templates 5 to 8. Null when the template is missing or holds no brick.
    static NewBrick* Create(int type);
    // Places the brick at (column, row) x 65 under parent with value rank, scaling in.
    void Init(engine::Node* parent, int row, int column, int rank);
    // Level board only, before Init: colour from the colour grid (colourful levels) or from the value.
    void InitColorBrick(int maxvalue, int iscolorful, const std::string& colorhex = "");
    // Shows the value and, unless colourful, recolours the face for it.
    virtual void UpdateState();
    void BrickHit();
    // Removes the brick now whatever its value: burst, off the board, checkPoint, its special effect
    // when brickPropEffect, then its object goes at the end of the frame.
    void BrickDead(Callback<> checkPoint = {}, bool brickPropEffect = false);
    void BrickPropEffect();
    void CutValue();
    void UpdateWarningState(int currentFloor);

    // The face colour the value gives (before clamping, in 0..1 units per channel).
    engine::Color ColorForRank(int rank) const;
    engine::Color FaceColor() const;
    engine::Vec3 WorldPosition3() const;
    bool IsWarning() const { return warningTween_ && warningTween_->IsActive(); }
    // Switches every collider of the brick on (the boards do it before each floor move).
    void EnableColliders();

    // "#"-less HTML colour text (RGB, RGBA, RRGGBB, RRGGBBAA); false when malformed.
    static bool ParseColorHex(const std::string& hex, engine::Color& out);

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    static void Describe(engine::ComponentType<NewBrick>& t) {
        t.Field("mFace", &NewBrick::mFace);
        t.Field("mRankText", &NewBrick::mRankText);
        t.Field("mColorAnim", &NewBrick::mColorAnim);
    }

private:
    // The after-break callback bound to this brick.
    Callback<> MakeCheckPoint();

    engine::TweenPtr warningTween_;
};
