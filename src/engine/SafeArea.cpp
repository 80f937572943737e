/*
 * Divides the platform's safe area by the screen size and sets the result as the node's anchors,
 * doing nothing while area and screen stay the same.
 */
#include "engine/SafeArea.h"

#include "engine/Platform.h"

namespace engine {

bool SafeArea::Fit() {
    if (!node()) return false;
    Rect area = Platform::SafeArea();
    Vec2 screen = Platform::ScreenSize();
    if (fitted_ && area.x == lastArea_.x && area.y == lastArea_.y && area.w == lastArea_.w && area.h == lastArea_.h &&
        screen == lastScreen_)
        return false;
    fitted_ = true;
    lastArea_ = area;
    lastScreen_ = screen;
    // Avoids dividing by zero; the size is already remembered, so the next change triggers a new
    // fit.
    if (screen.x <= 0 || screen.y <= 0) return false;
    Vec2 min{area.x / screen.x, area.y / screen.y};
    Vec2 max{(area.x + area.w) / screen.x, (area.y + area.h) / screen.y};
    if (node()->Rect().anchorMin == min && node()->Rect().anchorMax == max) return false;
    node()->SetAnchors(min, max);
    return true;
}

PELLORIA_COMPONENT(SafeArea);

}  // namespace engine
