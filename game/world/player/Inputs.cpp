#include "game/world/player/Inputs.h"

#include "platform/core/Debug.h"

#include <algorithm>

namespace Tollmere {

using Engine::Input::InputAction;
using Engine::Input::InputActionAsset;

Inputs::Inputs() {
    asset_ = InputActionAsset::LoadFromResources("input/PlayerInput");
    if (!asset_) {
        Engine::Debug::LogError("Inputs: the input definition 'input/PlayerInput' did not load; the player has no input");
        asset_ = std::make_unique<InputActionAsset>("Inputs");
    }
    player = asset_->FindActionMap("Player");
    if (player) {
        move = player->FindAction("Move");
        rotate = player->FindAction("Rotate");
    }
}

Inputs::~Inputs() { Unbind(nullptr); }

bool Inputs::Contains(const InputAction* action) const {
    const auto all = Actions();
    return std::find(all.begin(), all.end(), action) != all.end();
}

std::vector<InputAction*> Inputs::Actions() const {
    std::vector<InputAction*> out;
    if (!asset_) return out;
    for (const auto& map : asset_->actionMaps())
        for (const auto& action : map->actions()) out.push_back(action.get());
    return out;
}

void Inputs::Dispose() {
    Unbind(nullptr);
    callbacks.clear();
    asset_ = std::make_unique<InputActionAsset>("Inputs");
    player = nullptr;
    move = nullptr;
    rotate = nullptr;
}

// Every owner's bindings when `owner` is null.
void Inputs::Unbind(IPlayerActions* owner) {
    std::vector<Binding> kept;
    for (const auto& b : bindings) {
        if (owner && b.owner != owner) {
            kept.push_back(b);
            continue;
        }
        b.action->started.Remove(b.started);
        b.action->performed.Remove(b.performed);
        b.action->canceled.Remove(b.canceled);
    }
    bindings = std::move(kept);
}

void Inputs::PlayerActions::Enable() {
    if (wrapper->player) wrapper->player->Enable();
}

void Inputs::PlayerActions::Disable() {
    if (wrapper->player) wrapper->player->Disable();
}

bool Inputs::PlayerActions::enabled() const { return wrapper->player && wrapper->player->enabled(); }

void Inputs::PlayerActions::AddCallbacks(IPlayerActions* instance) {
    if (!instance || std::find(wrapper->callbacks.begin(), wrapper->callbacks.end(), instance) != wrapper->callbacks.end())
        return;
    wrapper->callbacks.push_back(instance);
    auto bind = [this, instance](InputAction* action, void (IPlayerActions::*handler)(const CallbackContext&)) {
        if (!action) return;
        auto call = [instance, handler](const CallbackContext& context) { (instance->*handler)(context); };
        wrapper->bindings.push_back({instance, action, action->started.Add(call), action->performed.Add(call), action->canceled.Add(call)});
    };
    bind(wrapper->move, &IPlayerActions::OnMove);
    bind(wrapper->rotate, &IPlayerActions::OnRotate);
}

void Inputs::PlayerActions::RemoveCallbacks(IPlayerActions* instance) {
    auto& list = wrapper->callbacks;
    auto it = std::find(list.begin(), list.end(), instance);
    if (it == list.end()) return;
    list.erase(it);
    wrapper->Unbind(instance);
}

void Inputs::PlayerActions::SetCallbacks(IPlayerActions* instance) {
    wrapper->Unbind(nullptr);
    wrapper->callbacks.clear();
    AddCallbacks(instance);
}

}  // namespace Tollmere
