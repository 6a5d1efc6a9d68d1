/*
 * Loads the input asset, caches raw pointers to its "Player" map and two actions, and routes their
 * events to registered callback objects. Registration goes through PlayerActions, a thin handle
 * that writes into the lists of the Inputs it was made from. The bindings keep the event tokens,
 * which must be removed while the asset that owns the actions still exists.
 */
#include "game/world/player/Inputs.h"

#include "platform/core/Debug.h"

#include <algorithm>

namespace Tollmere {

using Engine::Input::InputAction;
using Engine::Input::InputActionAsset;

Inputs::Inputs() {
    asset_ = InputActionAsset::LoadFromResources("input/PlayerInput");
    if (!asset_) {
        Engine::Debug::LogError(
            "Inputs: the input definition 'input/PlayerInput' did not load; the player has no input");
        // The empty asset keeps asset_ non-null, because asset(), Enable() and Disable()
        // dereference it unchecked.
        asset_ = std::make_unique<InputActionAsset>("Inputs");
    }
    player_ = asset_->FindActionMap("Player");
    if (player_) {
        move_ = player_->FindAction("Move");
        rotate_ = player_->FindAction("Rotate");
    }
}

// The body runs before the members are destroyed, so the actions still exist when their handlers
// are removed.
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
    // Unbinding comes first because the bindings point to actions of the asset replaced below.
    Unbind(nullptr);
    callbacks_.clear();
    asset_ = std::make_unique<InputActionAsset>("Inputs");
    player_ = nullptr;
    move_ = nullptr;
    rotate_ = nullptr;
}

// Every owner's bindings when `owner` is null.
void Inputs::Unbind(IPlayerActions* owner) {
    std::vector<Binding> kept;
    for (const auto& b : bindings_) {
        if (owner && b.owner != owner) {
            kept.push_back(b);
            continue;
        }
        b.action->started.Remove(b.started);
        b.action->performed.Remove(b.performed);
        b.action->canceled.Remove(b.canceled);
    }
    bindings_ = std::move(kept);
}

void Inputs::PlayerActions::Enable() {
    if (wrapper_->player_) wrapper_->player_->Enable();
}

void Inputs::PlayerActions::Disable() {
    if (wrapper_->player_) wrapper_->player_->Disable();
}

bool Inputs::PlayerActions::enabled() const { return wrapper_->player_ && wrapper_->player_->enabled(); }

void Inputs::PlayerActions::AddCallbacks(IPlayerActions* instance) {
    // A second registration would call the instance twice per event, so a duplicate is ignored
    // just as null is.
    if (!instance ||
        std::find(wrapper_->callbacks_.begin(), wrapper_->callbacks_.end(), instance) != wrapper_->callbacks_.end())
        return;
    wrapper_->callbacks_.push_back(instance);
    auto bind = [this, instance](InputAction* action, void (IPlayerActions::*handler)(const CallbackContext&)) {
        if (!action) return;
        // The lambda keeps a raw pointer, so an instance must be removed before it is destroyed.
        // The same handler serves all three phases.
        auto call = [instance, handler](const CallbackContext& context) { (instance->*handler)(context); };
        wrapper_->bindings_.push_back(
            {instance, action, action->started.Add(call), action->performed.Add(call), action->canceled.Add(call)});
    };
    bind(wrapper_->move_, &IPlayerActions::OnMove);
    bind(wrapper_->rotate_, &IPlayerActions::OnRotate);
}

void Inputs::PlayerActions::RemoveCallbacks(IPlayerActions* instance) {
    auto& list = wrapper_->callbacks_;
    auto it = std::find(list.begin(), list.end(), instance);
    if (it == list.end()) return;
    list.erase(it);
    wrapper_->Unbind(instance);
}

void Inputs::PlayerActions::SetCallbacks(IPlayerActions* instance) {
    // Emptying both lists first lets an instance that was already registered bind again; passing
    // null leaves no callbacks.
    wrapper_->Unbind(nullptr);
    wrapper_->callbacks_.clear();
    AddCallbacks(instance);
}

}  // namespace Tollmere
