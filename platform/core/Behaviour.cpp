#include "platform/core/Behaviour.h"

#include "platform/core/ObjectRuntime.h"

namespace Engine {

namespace {
// The defaults' addresses, read through the vtable while a Behaviour is being built (its dynamic type
// is Behaviour then), so that an override is told from the default by the function a call reaches,
// never by whether the default's body runs.
using Callback = void (*)(Behaviour*);
struct Defaults {
    Callback fixedUpdate = nullptr, update = nullptr, lateUpdate = nullptr, gui = nullptr;
};
Defaults defaults;  // written once, by the first Behaviour built
}  // namespace

// g++'s bound member function extraction gives the function a virtual call on the object reaches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
Behaviour::Behaviour() {
    asBehaviour_ = this;
    if (!defaults.update)
        defaults = {(Callback)(this->*(&Behaviour::FixedUpdate)), (Callback)(this->*(&Behaviour::Update)),
                    (Callback)(this->*(&Behaviour::LateUpdate)), (Callback)(this->*(&Behaviour::OnImmediateGui))};
}

std::uint8_t Behaviour::OverriddenCallbacks() {
    std::uint8_t used = 0;
    if ((Callback)(this->*(&Behaviour::FixedUpdate)) != defaults.fixedUpdate) used |= kFixedUpdate;
    if ((Callback)(this->*(&Behaviour::Update)) != defaults.update) used |= kUpdate;
    if ((Callback)(this->*(&Behaviour::LateUpdate)) != defaults.lateUpdate) used |= kLateUpdate;
    if ((Callback)(this->*(&Behaviour::OnImmediateGui)) != defaults.gui) used |= kImmediateGui;
    return used;
}
#pragma GCC diagnostic pop

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!IsBeingDestroyed()) detail::Runtime::Get().Sync(*this);
}

}  // namespace Engine
