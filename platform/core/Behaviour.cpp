#include "platform/core/Behaviour.h"

#include "platform/core/ObjectRuntime.h"

namespace Engine {

Behaviour::Behaviour() { asBehaviour_ = this; }

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!IsBeingDestroyed()) detail::Runtime::Get().Sync(*this);
}

// Reaching a default means the class does not override it; the engine then stops calling it.
void Behaviour::FixedUpdate() { callbacks_ &= static_cast<std::uint8_t>(~kFixedUpdate); }
void Behaviour::Update() { callbacks_ &= static_cast<std::uint8_t>(~kUpdate); }
void Behaviour::LateUpdate() { callbacks_ &= static_cast<std::uint8_t>(~kLateUpdate); }
void Behaviour::OnImmediateGui() { callbacks_ &= static_cast<std::uint8_t>(~kImmediateGui); }

}  // namespace Engine
