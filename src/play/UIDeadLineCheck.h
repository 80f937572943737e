#pragma once
// The dead line above a shooter, in either mode: an item reaching it leaves the board without its
// reward; a brick sliding into it is reported to the mode's play screen (OnBrickAtLine).
#include "engine/Physics.h"
#include "engine/Registry.h"

class NewBrick;

class UIDeadLineCheck : public engine::Component {
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    virtual void OnBrickAtLine(NewBrick& brick) = 0;
};

// The bottom edge of a board, in either mode: a ball (flying or recalled) touching it uses up a life.
class UIBottomBorderCheck : public engine::Component {
public:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};
