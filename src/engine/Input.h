#pragma once
// Input model: mouse buttons, touches and the back key, per frame. Window events and tests inject
// into it; the event system and game code read it.
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;  // canvas units, origin at the canvas centre, y up
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Injection (applied at the start of the next frame, in order).
    void InjectMouseButton(int button, bool down, Vec2 pos);
    void InjectMouseMove(Vec2 pos);
    void InjectTouch(int fingerId, TouchPhase phase, Vec2 pos);
    void InjectBackKey();

    // Called by the engine at the start of a frame.
    void BeginFrame();

    // Queries for this frame. Button 0 is the left button / primary pointer.
    bool GetMouseButtonDown(int button) const { return Valid(button) && down_[button]; }
    bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
    bool GetMouseButtonUp(int button) const { return Valid(button) && up_[button]; }
    Vec2 MousePosition() const { return mouse_; }
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return int(touches_.size()); }
    bool BackKeyDown() const { return back_; }
    // Key code 27 is the back key (Esc on the desktop).
    bool GetKeyDown(int keyCode) const { return keyCode == 27 && back_; }

    // Pointer events of this frame in order (mouse and touches alike), for the event system.
    enum class PointerPhase { Down, Move, Up };
    struct PointerEvent {
        int pointerId;
        PointerPhase phase;
        Vec2 position;
    };
    const std::vector<PointerEvent>& PointerEvents() const { return events_; }

private:
    static bool Valid(int b) { return b >= 0 && b < 3; }
    struct Pending {
        enum Kind { Button, Move, TouchEv, Back } kind;
        int button;
        bool down;
        Vec2 pos;
        TouchPhase phase;
    };
    std::vector<Pending> pending_;
    bool down_[3] = {}, held_[3] = {}, up_[3] = {};
    bool back_ = false;
    Vec2 mouse_;
    std::vector<Touch> touches_;
    std::vector<PointerEvent> events_;
};

}  // namespace engine
