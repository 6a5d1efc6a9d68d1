/*
 * Turns the input actions and the on-screen rotation area into a walking vector, a triggered flag
 * and a look-around offset, answering zero or false while the source behind a reading is absent.
 */
#include "game/world/PlayerInputSystem.h"

#include "game/world/RotationAreaUI.h"

namespace Tollmere {

void PlayerInputSystem::Awake() {
    Singleton::Awake();
    // A duplicate leaves before making its inputs, hence the null check in OnDestroy and in the
    // readers.
    if (IsDuplicate()) return;
    inputs = std::make_unique<Inputs>();
    inputs->Enable();
}

void PlayerInputSystem::OnDestroy() {
    if (inputs) inputs->Disable();
}

Engine::Vector2 PlayerInputSystem::Move() const {
    auto* action = inputs ? inputs->Player().Move() : nullptr;
    return action ? action->ReadValue<Engine::Vector2>() : Engine::Vector2::zero();
}

bool PlayerInputSystem::Triggered() const {
    auto* action = inputs ? inputs->Player().Move() : nullptr;
    return action && action->triggered();
}

Engine::Vector2 PlayerInputSystem::GetMovementInput() const { return Move(); }

Engine::Vector2 PlayerInputSystem::GetRotationInput() const {
    auto* area = RotationAreaUI::Instance();
    return area ? area->GetCurrentOffset() : Engine::Vector2::zero();
}

}  // namespace Tollmere
