/*
 * Replays queued mouse input into button states and one shared position. The enqueue calls just
 * store events, and Sample takes them in order at the frame start until a button would change
 * twice. Changes are stamped with the frame number, which the queries compare with the current
 * one.
 */
#include "platform/input/Mouse.h"

#include "platform/core/Time.h"

#include <array>
#include <cstdint>
#include <deque>

namespace Engine::Input {
namespace {
struct MouseInput {
    bool isButton;
    PointerButton button;
    bool pressed;
    Vector2 position;
};
struct ButtonState {
    bool down = false;
    std::int64_t downFrame = -1, upFrame = -1;
};
struct State {
    std::deque<MouseInput> queue;
    std::array<ButtonState, 3> buttons;
    Vector2 position;
};
State& S() {
    static State state;
    return state;
}
// The modulo keeps the index within the three buttons.
const ButtonState& Of(PointerButton button) { return S().buttons[static_cast<std::size_t>(button) % 3]; }
}  // namespace

Vector2 Mouse::position() { return S().position; }
bool Mouse::IsDown(PointerButton button) { return Of(button).down; }
bool Mouse::WentDownThisFrame(PointerButton button) { return Of(button).downFrame == Time::frameCount(); }
bool Mouse::WentUpThisFrame(PointerButton button) { return Of(button).upFrame == Time::frameCount(); }

void Mouse::EnqueueButton(PointerButton button, bool pressed, const Vector2& position) {
    S().queue.push_back({true, button, pressed, position});
}

void Mouse::EnqueueMove(const Vector2& position) {
    S().queue.push_back({false, PointerButton::Primary, false, position});
}

// Given up, down, move for a held button, this frame takes up. Down and move stay queued.
void Mouse::Sample() {
    auto& s = S();
    const std::int64_t frame = Time::frameCount();
    std::array<bool, 3> changed{};
    // One change per button and frame; the input after a second change waits for the next frame, so
    // the position stays the one of the change it belongs to.
    while (!s.queue.empty()) {
        const MouseInput& e = s.queue.front();
        if (e.isButton) {
            const auto index = static_cast<std::size_t>(e.button) % 3;
            ButtonState& b = s.buttons[index];
            if (e.pressed != b.down) {
                // Stops the whole queue, not just this button, so later positions cannot overtake
                // the waiting change.
                if (changed[index]) break;
                b.down = e.pressed;
                (e.pressed ? b.downFrame : b.upFrame) = frame;
                changed[index] = true;
            }
        }
        // Reached for a repeated button state too, which still moves the position.
        s.position = e.position;
        s.queue.pop_front();
    }
}

// Drops the queue, held buttons and position together.
void Mouse::Clear() { S() = State{}; }

}  // namespace Engine::Input
