#include "platform/core/Behaviour.h"

#include "platform/core/ObjectRuntime.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The function a virtual call on the object reaches. g++ gives it through its bound member function
// extraction; for clang (the fuzzing builds) it is read from the object's vtable as the Itanium C++
// ABI lays out a pointer to a virtual member: the vtable offset plus one, then the this-adjustment.
#if defined(__clang__)
Callback Reached(Behaviour* self, void (Behaviour::*method)()) {
    struct MemberPointer {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(MemberPointer) == sizeof(method));
    MemberPointer raw;
    std::memcpy(&raw, &method, sizeof raw);
    if (!(raw.pointer & 1)) return reinterpret_cast<Callback>(raw.pointer);
    char* object = reinterpret_cast<char*>(self) + raw.adjustment;
    void* const* vtable = *reinterpret_cast<void* const* const*>(object);
    return reinterpret_cast<Callback>(vtable[(raw.pointer - 1) / sizeof(void*)]);
}
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
Callback Reached(Behaviour* self, void (Behaviour::*method)()) { return (Callback)(self->*method); }
#pragma GCC diagnostic pop
#endif
}  // namespace

Behaviour::Behaviour() {
    asBehaviour_ = this;
    if (!defaults.update)
        defaults = {Reached(this, &Behaviour::FixedUpdate), Reached(this, &Behaviour::Update),
                    Reached(this, &Behaviour::LateUpdate), Reached(this, &Behaviour::OnImmediateGui)};
}

std::uint8_t Behaviour::OverriddenCallbacks() {
    std::uint8_t used = 0;
    if (Reached(this, &Behaviour::FixedUpdate) != defaults.fixedUpdate) used |= kFixedUpdate;
    if (Reached(this, &Behaviour::Update) != defaults.update) used |= kUpdate;
    if (Reached(this, &Behaviour::LateUpdate) != defaults.lateUpdate) used |= kLateUpdate;
    if (Reached(this, &Behaviour::OnImmediateGui) != defaults.gui) used |= kImmediateGui;
    return used;
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!IsBeingDestroyed()) detail::Runtime::Get().Sync(*this);
}

}  // namespace Engine
