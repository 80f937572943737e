#pragma once
// What every board item shares: its cell on the floor grid, the ball-touch trigger and leaving the
// board. Balls fly through items (trigger colliders on the item layer); only flying balls (the ball
// layer) use them, recalled balls pass untouched.
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "engine/Template.h"
#include "engine/TweenAnimation.h"
#include "shell/Callback.h"

class NewBall;

class NewItem : public engine::Component {
public:
    int mRow = 0;
    int mColumn = 0;

    // Puts the item on the board's grid: parent, local scale 1, anchored at (column, row) x 65.
    void Init(engine::Node* parent, int row, int column);

    // True once the item has left the board (its object goes at the end of the frame).
    bool Removed() const { return mRemoved; }

    void OnTriggerEnter2D(engine::Collider2D* other) override;


protected:
    template <class T>
    static T* CreateItem(const char* path) {
        engine::Node* n = engine::Instantiate(path, nullptr);
        if (!n) return nullptr;
        T* item = n->GetComponent<T>();
        if (!item) engine::Node::Destroy(n);
        return item;
    }
    // A ball on the ball layer has entered the trigger.
    virtual void OnBallTouch(NewBall* ball) = 0;
    // After Init has placed the item.
    virtual void OnPlaced() {}
    // Takes the item off the board grid and destroys it; false when it was already gone.
    bool LeaveBoard();
    engine::Vec3 WorldPosition3() const;

    bool mRemoved = false;
};

// Items used by every ball that passes during a shot and removed when the board ends the shot.
class NewShotItem : public NewItem {
public:
    // The removal armed by the first use; empty until then.
    Callback<> mUpdate;
    // Runs the armed removal, if any (the board calls it after each shot).
    void UpdateState();
};

// Laser items: a touch hits every brick of a line once and plays the beam.
class NewLaserItem : public NewShotItem {
public:
    // Local x of a row beam so it spans the whole board row whatever the column.
    static float RowBeamOffset(int column);

protected:
    static void CollapseRow(engine::TweenAnimation* beam);
    static void CollapseColumn(engine::TweenAnimation* beam);
    static void PlaceRowBeam(engine::TweenAnimation* beam, int column);
    // Hits each brick of the list once, in order.
    template <class List>
    static void HitAll(const List& bricks) {
        for (const auto& brick : bricks)
            if (brick) brick->BrickHit();
    }
};
