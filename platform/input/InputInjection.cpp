/*
 * Lets code supply touch, mouse, key and control input. Each call first makes sure the input
 * system is running; touches, mouse events and keys are then queued, while control values are
 * written straight to InputControls, where enabled actions find them at their next Evaluate.
 */
#include "platform/input/InputInjection.h"

#include "platform/input/InputControls.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/TouchQueue.h"

#include <string>

namespace Engine::Input {

void InputInjection::TouchDown(int fingerId, const Vector2& position) {
    InputSystem::EnsureRunning();
    detail::EnqueueTouch(detail::TouchEventKind::Down, fingerId, position);
}

void InputInjection::TouchMove(int fingerId, const Vector2& position) {
    InputSystem::EnsureRunning();
    detail::EnqueueTouch(detail::TouchEventKind::Move, fingerId, position);
}

void InputInjection::TouchUp(int fingerId, const Vector2& position) {
    InputSystem::EnsureRunning();
    detail::EnqueueTouch(detail::TouchEventKind::Up, fingerId, position);
}

void InputInjection::TouchCancel(int fingerId) {
    InputSystem::EnsureRunning();
    detail::EnqueueTouch(detail::TouchEventKind::Cancel, fingerId, {});
}

// Both pointer events and Mouse are told, so that the two receive the same input.
void InputInjection::MouseButton(PointerButton button, bool pressed, const Vector2& position) {
    InputSystem::EnsureRunning();
    PointerEvents::QueueMouse(button, pressed, position);
    Mouse::EnqueueButton(button, pressed, position);
}

void InputInjection::MouseMove(const Vector2& position) {
    InputSystem::EnsureRunning();
    PointerEvents::QueueMouseMove(position);
    Mouse::EnqueueMove(position);
}

void InputInjection::Key(std::string_view key, bool pressed) {
    InputSystem::EnsureRunning();
    // Key "w" sets "<Keyboard>/w" to 1 at once. If it is released before the next Evaluate,
    // actions see no change, though Keyboard is still handed both events.
    InputControls::WriteButton("<Keyboard>/" + std::string(key), pressed);
    Keyboard::Enqueue(key, pressed);
}

void InputInjection::SetControl(std::string_view path, const Vector2& value) {
    InputSystem::EnsureRunning();
    InputControls::Write(path, value);
}

}  // namespace Engine::Input
