/*
 * Keeps the carried object in one static reference and takes it through picking up, dropping and
 * throwing, raising GrabbedChanged when that reference is set or reset. Dropping and throwing ask
 * the object first, and ResetGrabbedObject follows only when it agrees, so a refusal leaves it in
 * hand. The object's action buttons go through PlayerManager: a callback handed to OnGrab adds
 * them, and the reset takes them away.
 */
#include "game/world/player/PlayerGrabbingController.h"

#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerTool.h"

namespace Tollmere {

bool PlayerGrabbingController::TryGrab(Grabbable& grabbable, bool instant) {
    PlayerController* player = GetComponent<PlayerController>();
    if (player && dynamic_cast<PackageScannerTool*>(player->CurrentTool())) player->SetTool<HandsPlayerTool>();
    currentGrabbedObject = Engine::Ref<Grabbable>(grabbable);
    Engine::Transform* socket = carriableObjectSocket.get();
    if (!socket) socket = &transform();
    Engine::Ref<Grabbable> grabbed(grabbable);
    // The callback holds a Ref and looks the object up when it runs, so an object gone by then
    // changes no buttons. One without actions clears the list instead.
    grabbable.OnGrab(*socket, instant, [grabbed] {
        Grabbable* carried = grabbed.get();
        PlayerManager* manager = PlayerManager::Instance();
        if (!carried || !manager) return;
        auto actions = carried->GetActions();
        if (!actions.empty())
            manager->AddActions(actions);
        else
            manager->ClearActions();
    });
    GrabbedChanged.Raise();
    return true;
}

void PlayerGrabbingController::DropCurrentGrabbedObject() {
    Grabbable* carried = currentGrabbedObject.get();
    if (carried && carried->TryDrop()) ResetGrabbedObject();
}

void PlayerGrabbingController::ThrowCurrentGrabbedObject() {
    Grabbable* carried = currentGrabbedObject.get();
    if (!carried) return;
    if (carried->TryThrow(GetThrowDirection(), throwForce)) ResetGrabbedObject();
}

void PlayerGrabbingController::ResetGrabbedObject() {
    // The actions are read before the reference is reset, since afterwards there is no object to
    // ask. The event is raised even if nothing was carried.
    if (Grabbable* carried = currentGrabbedObject.get()) {
        auto actions = carried->GetActions();
        if (!actions.empty())
            if (auto* manager = PlayerManager::Instance()) manager->RemoveActions(actions);
    }
    currentGrabbedObject.Reset();
    GrabbedChanged.Raise();
}

Engine::Vector3 PlayerGrabbingController::GetThrowDirection() const {
    const Engine::Transform* socket = carriableObjectSocket.get();
    const Engine::Transform* end = throwEndPoint.get();
    if (!socket || !end) return Engine::Vector3::zero();
    const Engine::Vector3 delta = end->position() - socket->position();
    return delta.magnitude() <= 1e-5f ? Engine::Vector3::zero() : delta.normalized();
}

}  // namespace Tollmere
