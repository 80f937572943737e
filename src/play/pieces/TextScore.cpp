/*
 * Rolls a number towards its target in fixed steps. Change works out the step size and starts
 * JumpNumber, which advances _currentNumber, clamps it and calls Show until the target is reached.
 * Show slides changed digits by swapping the active and spare texts, so both lists must keep
 * matching indexes.
 */
#include "play/pieces/TextScore.h"

#include <algorithm>
#include <cmath>
#include <utility>

using engine::Ref;
using engine::Text;
using engine::Vec2;

void TextScore::Awake() {
    if (!_activeNumbers.empty() && _activeNumbers[0]) _numberSize = _activeNumbers[0]->node()->Size();
}

std::string TextScore::DigitAt(int v, int i, int n) {
    // Counted from the least significant end; a negative number's sign takes the place after its
    // last digit, and everything beyond shows 0.
    const std::string s = std::to_string(v);
    // For v = 42 on 4 digits, index 0 is 3 places from the right and gives "0", while index 3
    // gives "2". Digits of v beyond n places are not shown.
    const int fromRight = n - 1 - i;
    if (fromRight < 0 || fromRight >= int(s.size())) return "0";
    return std::string(1, s[s.size() - 1 - size_t(fromRight)]);
}

std::string TextScore::ShownDigits() const {
    std::string out;
    for (const auto& t : _activeNumbers) out += t ? t->GetText() : "?";
    return out;
}

void TextScore::Change(int from, int to) {
    if (_isRolling && from == _fromNumber && to == _toNumber) return;
    const bool sameWay = (to > from && _different > 0) || (to < from && _different < 0);
    // During a 0 to 100 roll, Change(100, 200) becomes 0 to 200: the shown number stays and the
    // speed is taken from the whole distance.
    if (_isRolling && from == _toNumber && sameWay) {
        from = _fromNumber;  // continues the running change; the shown number goes on from where it is
    } else {
        _currentNumber = _fromNumber = from;
    }
    _toNumber = to;
    _different = float(to - from);
    const float steps = _rollingDuration > 0 ? _duration / _rollingDuration : 1.0f;
    // With the default durations there are 30 steps, so 0 to 100 gives ceil(3.33) = 4 per step,
    // and 100 to 0 gives -3.
    _numSpeed = int(std::ceil(_different / steps));
    // Reached by short downward changes, such as ceil(-10 / 30) = 0, and by equal ends, where the
    // clamp finishes on the first step.
    if (_numSpeed == 0) _numSpeed = _different > 0 ? 1 : -1;
    Show(_currentNumber, false);
    _isRolling = true;
    // Two running tasks would both advance _currentNumber.
    StopTask(mCoroutineJumpNumber);
    mCoroutineJumpNumber = StartTask(JumpNumber());
}

engine::Task TextScore::JumpNumber() {
    while (true) {
        _currentNumber += _numSpeed;
        _currentNumber = _numSpeed > 0 ? std::min(_currentNumber, _toNumber) : std::max(_currentNumber, _toNumber);
        Show(_currentNumber, true);
        if (_currentNumber == _toNumber) {
            // Cleared before the callback, so a listener already sees the roll as finished.
            _isRolling = false;
            if (OnCompleteCallback) OnCompleteCallback();
            co_await engine::NextFrame();
            co_return;
        }
        co_await engine::WaitSeconds(_rollingDuration);
    }
}

void TextScore::CompleteSlides() {
    // Moved out first, so a completion that touches _tweener cannot disturb the loop.
    auto running = std::move(_tweener);
    _tweener.clear();
    for (auto& t : running)
        if (t && t->IsActive()) t->Complete();
}

void TextScore::Show(int v, bool slide) {
    const int n = int(_activeNumbers.size());
    if (!slide) {
        for (int i = 0; i < n; ++i)
            if (Text* t = _activeNumbers[size_t(i)].get()) t->SetText(DigitAt(v, i, n));
        return;
    }
    CompleteSlides();
    const float height = _numberSize.y;
    const float dir = _numSpeed > 0 ? 1.0f : -1.0f;  // up when counting up
    for (int i = 0; i < n && i < int(_unactiveNumbers.size()); ++i) {
        Text* spare = _unactiveNumbers[size_t(i)].get();
        Text* active = _activeNumbers[size_t(i)].get();
        if (!spare || !active) continue;
        spare->SetText(DigitAt(v, i, n));
        const float x = spare->node()->AnchoredPosition().x;
        spare->node()->SetAnchoredPosition({x, -dir * height});
        active->node()->SetAnchoredPosition({x, 0});
        if (spare->GetText() == active->GetText()) continue;
        const float delay = _delay * float(i);
        // Shortened by the delay so the slide ends with the step: index 3 waits 0.024 s and slides
        // for 0.026 s. From index 7 the default delay exceeds the step and this is 0.
        const float duration = std::max(0.0f, _rollingDuration - delay);
        auto out = engine::TweenAnchorPos(active->node(), Vec2{x, dir * height}, duration);
        out->SetEase(engine::Ease::Linear).SetDelay(delay);
        auto in = engine::TweenAnchorPos(spare->node(), Vec2{x, 0}, duration);
        in->SetEase(engine::Ease::Linear).SetDelay(delay);
        _tweener.push_back(out);
        _tweener.push_back(in);
        // Swapped at once rather than after the slide, so ShownDigits reads the new digit
        // immediately.
        std::swap(_activeNumbers[size_t(i)], _unactiveNumbers[size_t(i)]);
    }
}

PELLORIA_COMPONENT(TextScore);
