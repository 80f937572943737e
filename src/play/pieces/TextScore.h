#pragma once
// A rolling odometer number: a row of digit texts that counts from one value to another in steps,
// each changed digit sliding out while the new one slides in (up when counting up, down when counting
// down). Digits outside the texts' rects are expected to be clipped by a mask in the scene.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "shell/Callback.h"

class TextScore : public engine::Component {
public:
    // The visible digit texts, most significant first; their count is the number of digits shown.
    std::vector<engine::Ref<engine::Text>> _activeNumbers;
    // One spare text per digit, used to slide the next digit in.
    std::vector<engine::Ref<engine::Text>> _unactiveNumbers;
    float _duration = 1.5f;          // a whole change, seconds
    float _rollingDuration = 0.05f;  // one step and one digit slide, seconds
    float _delay = 0.008f;           // extra slide delay per digit index, seconds
    int _numSpeed = 0;
    engine::Vec2 _numberSize;
    int _currentNumber = 0, _fromNumber = 0, _toNumber = 0;
    float _different = 0;
    std::vector<engine::TweenPtr> _tweener;
    bool _isRolling = false;
    Callback<> OnCompleteCallback;
    engine::TaskHandle mCoroutineJumpNumber;

    // Rolls the display from `from` to `to`.
    void Change(int from, int to);
    bool IsRolling() const { return _isRolling; }
    // The number the digit texts show (leading zeros dropped).
    std::string ShownDigits() const;

    // The digit text of index i (most significant first) for v on n digits: "0" beyond v's length.
    static std::string DigitAt(int v, int i, int n);

    void Awake() override;

    static void Describe(engine::ComponentType<TextScore>& t) {
        t.Field("_activeNumbers", &TextScore::_activeNumbers);
        t.Field("_unactiveNumbers", &TextScore::_unactiveNumbers);
        t.Field("_duration", &TextScore::_duration);
        t.Field("_rollingDuration", &TextScore::_rollingDuration);
        t.Field("_delay", &TextScore::_delay);
    }

private:
    engine::Task JumpNumber();
    void Show(int v, bool slide);
    void CompleteSlides();
};
