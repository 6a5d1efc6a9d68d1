/*
 * Maps a pointer position to a screen corner and reads this frame's pointer from the mouse or the
 * first touch. CornerOf only compares against the points stored by Compute, so Compute has to run
 * first, and again when the screen size changes.
 */
#include "sdk/foundation/testmenu/ScreenCornerSquares.h"

#include "platform/core/Application.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

namespace Vantorin::Utility {

using ::Engine::Vector2;

// On a 1000 by 500 screen with size 0.2, vTopLeft is (200, 400) and vBottomRight is (800, 100).
void ScreenCornerSquares::Compute(float width, float height, float size) {
    vTopLeft = Vector2(size * width, (1 - size) * height);
    vBottomLeft = Vector2(size * width, size * height);
    vTopRight = Vector2((1 - size) * width, (1 - size) * height);
    vBottomRight = Vector2((1 - size) * width, size * height);
}

// Only the inner edges are tested, so a position past the screen's edge still counts as its
// corner.
ScreenCornerSquares::Corner ScreenCornerSquares::CornerOf(const Vector2& position) const {
    if (position.x <= vTopLeft.x && position.y >= vTopLeft.y) return Corner::TopLeft;
    if (position.x <= vBottomLeft.x && position.y <= vBottomLeft.y) return Corner::BottomLeft;
    if (position.x >= vTopRight.x && position.y >= vTopRight.y) return Corner::TopRight;
    if (position.x >= vBottomRight.x && position.y <= vBottomRight.y) return Corner::BottomRight;
    return Corner::None;
}

CornerPointerStep ReadCornerPointer() {
    using namespace ::Engine::Input;
    using Kind = CornerPointerStep::Kind;
    const bool mobile = ::Engine::Application::platform() != ::Engine::DevicePlatform::Desktop;
    if (::Engine::Application::isEditor() || !mobile) {
        // Tested before IsDown, which also holds in the frame of the press and would turn a
        // restart into tracking.
        if (Mouse::WentDownThisFrame(PointerButton::Primary)) return {Kind::Restart, Mouse::position()};
        if (Mouse::IsDown(PointerButton::Primary)) return {Kind::Track, Mouse::position()};
        return {};
    }
    if (Touchscreen::touchCount() < 1) return {};
    const Touch touch = Touchscreen::GetTouch(0);
    if (touch.phase == TouchPhase::Began) return {Kind::Restart, touch.position};
    if (touch.phase == TouchPhase::Moved) return {Kind::Track, touch.position};
    return {};
}

}  // namespace Vantorin::Utility
