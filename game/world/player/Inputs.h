#pragma once

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tollmere {

// The player's input actions: the asset "Inputs" with its map "Player" ("Move" and "Rotate").
class Inputs {
public:
    using CallbackContext = Engine::Input::InputAction::CallbackContext;

    // Callbacks of the "Player" map for started, performed and cancelled.
    class IPlayerActions {
    public:
        virtual ~IPlayerActions() = default;
        virtual void OnMove(const CallbackContext& context) = 0;
        virtual void OnRotate(const CallbackContext& context) = 0;
    };

    // The "Player" map.
    class PlayerActions {
    public:
        explicit PlayerActions(Inputs& wrapper) : wrapper_(&wrapper) {}
        Engine::Input::InputAction* Move() const { return wrapper_->move_; }
        Engine::Input::InputAction* Rotate() const { return wrapper_->rotate_; }
        Engine::Input::InputActionMap* Get() const { return wrapper_->player_; }
        void Enable();
        void Disable();
        bool enabled() const;
        void AddCallbacks(IPlayerActions* instance);
        void RemoveCallbacks(IPlayerActions* instance);
        // Replaces every registered instance with this one.
        void SetCallbacks(IPlayerActions* instance);

    private:
        Inputs* wrapper_;
    };

    // Built from the "input/PlayerInput" resource; a missing or damaged one gives an empty asset
    // (with an error line) whose actions are none.
    Inputs();
    ~Inputs();
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;

    Engine::Input::InputActionAsset& asset() const { return *asset_; }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    Engine::Input::InputAction* FindAction(std::string_view nameOrPath) const { return asset_->FindAction(nameOrPath); }
    bool Contains(const Engine::Input::InputAction* action) const;
    // Every action of every map.
    std::vector<Engine::Input::InputAction*> Actions() const;
    // Kept for callers that filter bindings and devices; the game sets neither.
    std::optional<std::string> bindingMask;
    std::optional<std::vector<std::string>> devices;
    // The asset has no control schemes.
    std::vector<std::string> controlSchemes() const { return {}; }
    // Disables and drops the asset.
    void Dispose();

    PlayerActions Player() { return PlayerActions(*this); }

private:
    struct Binding {
        IPlayerActions* owner;
        Engine::Input::InputAction* action;
        Engine::EventToken started, performed, canceled;
    };
    void Unbind(IPlayerActions* owner);

    std::unique_ptr<Engine::Input::InputActionAsset> asset_;
    Engine::Input::InputActionMap* player_ = nullptr;
    Engine::Input::InputAction* move_ = nullptr;
    Engine::Input::InputAction* rotate_ = nullptr;
    std::vector<IPlayerActions*> callbacks_;
    std::vector<Binding> bindings_;
};

}  // namespace Tollmere
