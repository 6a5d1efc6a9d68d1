#include "game/world/player/PlayerInputSystem.h"

#include "game/world/player/RotationAreaUI.h"
#include "platform/core/Time.h"

namespace Tollmere {

void PlayerInputSystem::Awake() {
    Singleton::Awake();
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
    // The drag area empties on reading: a second reader in the same frame would otherwise take the
    // drag away from the first.
    const std::int64_t frame = Engine::Time::frameCount();
    if (frame != rotationReadFrame_) {
        rotationReadFrame_ = frame;
        auto* area = RotationAreaUI::Instance();
        rotationThisFrame_ = area ? area->GetCurrentOffset() : Engine::Vector2::zero();
    }
    return rotationThisFrame_;
}

}  // namespace Tollmere
