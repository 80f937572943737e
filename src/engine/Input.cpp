/*
 * Input is queued as it arrives and turned into a per-frame snapshot. The inject calls append to
 * pending_, so the queries keep answering for the current frame until BeginFrame clears the
 * one-frame state and replays the queue in arrival order. held_, mouse_ and touches_ carry over
 * from frame to frame, while down_, up_, back_ and events_ start afresh.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

void Input::InjectMouseButton(int button, bool down, Vec2 pos) {
    pending_.push_back({Pending::Button, button, down, pos, TouchPhase::Began});
}
void Input::InjectMouseMove(Vec2 pos) { pending_.push_back({Pending::Move, 0, false, pos, TouchPhase::Moved}); }
void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 pos) {
    // The finger id travels in the button slot of Pending; BeginFrame reads it back from there.
    pending_.push_back({Pending::TouchEv, fingerId, false, pos, phase});
}
void Input::InjectBackKey() { pending_.push_back({Pending::Back, 0, false, {}, TouchPhase::Began}); }

void Input::BeginFrame() {
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    back_ = false;
    events_.clear();
    // Ended touches leave; the rest become stationary until they move again.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;

    for (auto& p : pending_) {
        switch (p.kind) {
            case Pending::Button:
                if (!Valid(p.button)) break;
                mouse_ = p.pos;
                if (p.down) {
                    // A press and release queued in the same frame set both down_ and up_ and
                    // leave held_ false, so a quick click is not lost.
                    down_[p.button] = true;
                    held_[p.button] = true;
                } else {
                    up_[p.button] = true;
                    held_[p.button] = false;
                }
                // Other buttons change the arrays but produce no pointer event. The mouse uses
                // pointer id -1.
                if (p.button == 0)
                    events_.push_back({-1, p.down ? PointerPhase::Down : PointerPhase::Up, p.pos});
                break;
            case Pending::Move:
                mouse_ = p.pos;
                events_.push_back({-1, PointerPhase::Move, p.pos});
                break;
            case Pending::TouchEv: {
                auto it = std::find_if(touches_.begin(), touches_.end(),
                                       [&](const Touch& t) { return t.fingerId == p.button; });
                if (it == touches_.end()) {
                    // An unknown finger can enter only with Began; a stray move or end is dropped
                    // without an event.
                    if (p.phase != TouchPhase::Began) break;
                    touches_.push_back({p.button, p.pos, TouchPhase::Began});
                } else {
                    // A tap that begins and ends within one frame stays listed as Ended until the
                    // next BeginFrame removes it.
                    it->position = p.pos;
                    it->phase = p.phase;
                }
                PointerPhase ph = p.phase == TouchPhase::Began   ? PointerPhase::Down
                                  : p.phase == TouchPhase::Moved ? PointerPhase::Move
                                                                 : PointerPhase::Up;
                events_.push_back({p.button, ph, p.pos});
                break;
            }
            case Pending::Back: back_ = true; break;
        }
    }
    pending_.clear();
}

}  // namespace engine
