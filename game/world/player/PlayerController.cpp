/*
 * Acts as the front of the player: it passes calls for movement, interaction, tools, vehicles and
 * grabbing to separate controllers and combines them where one action touches several. Init must
 * hand over the camera before the movement and interaction parts are used. A missing controller is
 * tolerated, so its part of a call is skipped. The held object is read from
 * PlayerGrabbingController, and package transfers release or take it only after the other side has
 * agreed.
 */
#include "game/world/player/PlayerController.h"

#include "game/core/GameAudioManager.h"
#include "game/world/interaction/Grabbable.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/ForkliftVehicle.h"
#include "platform/core/Debug.h"
#include "platform/minimap/MinimapCamera.h"

namespace Tollmere {

void PlayerMinimapController::Start() {
    Engine::Minimap::MinimapCamera* camera = minimapCamera.get();
    if (!camera) {
        Engine::Debug::LogWarning("PlayerMinimapController: no minimap camera, the minimap stays empty", this);
        return;
    }
    // A target already set on the camera wins; the player's transform is only the fallback.
    if (!camera->target()) camera->SetTarget(&transform());
    camera->Follow();
}

void PlayerController::Init(Engine::Render::Camera* playerCamera) {
    // The given camera is adopted only when the head has none, so a camera assigned in the scene
    // stays in place and a second Init does not attach it again.
    if (auto* head = cameraController.get(); head && !head->camera && playerCamera) {
        Engine::Transform& cameraTransform = playerCamera->transform();
        cameraTransform.SetParent(&head->transform(), false);
        cameraTransform.SetLocalPositionAndRotation(Engine::Vector3::zero(), Engine::Quaternion::identity());
        head->camera = Engine::Ref<Engine::SceneObject>(playerCamera->sceneObject());
    }
    // Movement is initialised after the camera is attached, because it receives the head that now
    // holds it.
    if (auto* movement = movementController.get())
        if (auto* head = cameraController.get()) movement->Init(*head);
    if (auto* interaction = interactionController.get()) interaction->Init(playerCamera);
    if (auto* tools = toolsController.get()) tools->Init();
}

PlayerMovementSpeedLevels* PlayerController::SpeedLevels() const {
    auto* movement = movementController.get();
    return movement ? movement->SpeedLevels() : nullptr;
}

Engine::SceneObject* PlayerController::Camera() const {
    auto* head = cameraController.get();
    return head ? head->Camera() : nullptr;
}

Engine::Minimap::MinimapCamera* PlayerController::MinimapCamera() const {
    auto* minimap = minimapController.get();
    return minimap ? minimap->minimapCamera.get() : nullptr;
}

PlayerTool* PlayerController::CurrentTool() const {
    auto* tools = toolsController.get();
    return tools ? tools->CurrentTool() : nullptr;
}

Vehicle* PlayerController::ActiveVehicle() const {
    auto* driving = vehicleController.get();
    return driving ? driving->ActiveVehicle.get() : nullptr;
}

// On foot the active vehicle is null, and a dynamic_cast of null gives null, so the answer is
// false.
bool PlayerController::InVehicleForklift() const { return dynamic_cast<ForkliftVehicle*>(ActiveVehicle()) != nullptr; }
bool PlayerController::InVehicleDeliveryCar() const {
    return dynamic_cast<DeliveryCarVehicle*>(ActiveVehicle()) != nullptr;
}

bool PlayerController::IsCurrentTool(std::string_view playerToolId) const {
    PlayerTool* tool = CurrentTool();
    // Without a current tool no id matches, not even an empty one.
    return tool && tool->id == playerToolId;
}

void PlayerController::SetTool(PlayerTool& tool) {
    if (auto* tools = toolsController.get()) tools->SetTool(tool);
}

void PlayerController::SetTool(std::string_view playerToolId) {
    if (auto* tools = toolsController.get()) tools->SetTool(playerToolId);
}

void PlayerController::SetInteractionsEnabled(bool value) {
    if (auto* interaction = interactionController.get()) interaction->SetEnabled(value);
}

void PlayerController::SetControlsEnabled(bool value) {
    if (auto* movement = movementController.get()) movement->SetAllowMoveAndRotate(value, value);
    SetInteractionsEnabled(value);
}

void PlayerController::TryInteract() {
    if (auto* interaction = interactionController.get()) interaction->InteractCurrentInteractable();
}

void PlayerController::ResetCurrentInteractable() {
    if (auto* interaction = interactionController.get()) interaction->ClearCurrentInteractable();
}

void PlayerController::ResetRotation() {
    Engine::Transform& t = transform();
    // Keeps the turn about the vertical axis and levels the rest: local angles of (10, 90, 5)
    // become (0, 90, 0).
    t.SetLocalEulerAngles({0.0f, t.localEulerAngles().y, 0.0f});
}

// Runs a placement with the character controller off and input blocked, so neither works against
// the new position. Both allow flags are read first, because blocking overwrites them; a player
// who could not move before still cannot move afterwards. The character controller is switched on
// at the end whatever its earlier state.
template <class F>
void PlayerController::Teleport(bool resetRotation, F&& place) {
    auto* movement = movementController.get();
    const bool allowMove = movement && movement->AllowMove();
    const bool allowRotate = movement && movement->AllowRotate();
    if (movement) {
        movement->SetCharacterControllerEnabled(false);
        movement->SetAllowMoveAndRotate(false, false);
    }
    place(transform());
    if (resetRotation) ResetRotation();
    if (movement) {
        movement->SetCharacterControllerEnabled(true);
        movement->SetAllowMoveAndRotate(allowMove, allowRotate);
    }
}

void PlayerController::MoveToPoint(Engine::Transform& point, bool resetRotation) {
    // The pose is copied before the player moves, so the point may even be a child of the player.
    const Engine::Vector3 position = point.position();
    const Engine::Quaternion rotation = point.rotation();
    Teleport(resetRotation, [&](Engine::Transform& t) { t.SetPositionAndRotation(position, rotation); });
}

void PlayerController::MoveToPosition(const Engine::Vector3& position, bool resetRotation) {
    Teleport(resetRotation, [&](Engine::Transform& t) { t.SetPosition(position); });
}

void PlayerController::EnterToVehicle(Vehicle& vehicle) {
    // The vehicle is recorded before Enter runs, so code called from there already finds it as the
    // active one.
    if (auto* driving = vehicleController.get()) driving->ActiveVehicle = Engine::Ref<Vehicle>(vehicle);
    vehicle.Enter();
    // The local pose is kept on reparenting and then zeroed, which puts the player exactly at the
    // vehicle's origin.
    transform().SetParent(&vehicle.transform(), false);
    transform().SetLocalPositionAndRotation(Engine::Vector3::zero(), Engine::Quaternion::identity());
    if (auto* audio = GameAudioManager::Instance()) audio->PlayVehicleMusic();
}

void PlayerController::ExitVehicle(Engine::Transform& point) {
    Vehicle* vehicle = ActiveVehicle();
    if (!vehicle) return;
    Engine::Transform* home = nullptr;
    if (auto* manager = PlayerManager::Instance()) home = &manager->transform();
    // The player leaves the vehicle's hierarchy before being placed, because ResetRotation works
    // on local angles; under the vehicle these would be relative to its tilt.
    transform().SetParent(home, true);
    MoveToPoint(point, true);
    vehicle->Exit();
    // Cleared only after Exit, so during that call the vehicle still counts as active.
    if (auto* driving = vehicleController.get()) driving->ActiveVehicle.Reset();
    if (auto* audio = GameAudioManager::Instance()) audio->PlayDefaultMusic();
}

void PlayerController::ResetVehicleSpeed() {
    if (Vehicle* vehicle = ActiveVehicle()) vehicle->ResetVelocity();
}

void PlayerController::SetModelVisible(bool value) {
    if (auto* body = model.get()) body->SetActive(value);
}

// Sets both allow flags to the same value, so a separate block on moving or rotating does not
// survive switching the player off and on.
void PlayerController::SetPlayerObjectEnabled(bool value) {
    auto* movement = movementController.get();
    if (movement) movement->SetEnabled(value);
    SetInteractionsEnabled(value);
    SetModelVisible(value);
    if (movement) {
        movement->SetAllowMoveAndRotate(value, value);
        movement->SetCharacterControllerEnabled(value);
    }
}

bool PlayerController::TryGrabObject(Grabbable& grabbable) {
    if (auto* grabbing = grabbingController.get()) grabbing->TryGrab(grabbable, false);
    return true;
}

bool PlayerController::HaveGrabbedObject() const { return PlayerGrabbingController::CurrentGrabbedObject() != nullptr; }

// The tool is reset after the object has left the hands, here and when throwing.
// ResetGrabbedObject does not do this, so a pending tool reset stays pending after a package is
// handed over.
void PlayerController::DropCurrentGrabbedObject() {
    if (auto* grabbing = grabbingController.get()) grabbing->DropCurrentGrabbedObject();
    TryAutoResetTool();
}

void PlayerController::ThrowCurrentGrabbedObject() {
    if (auto* grabbing = grabbingController.get()) grabbing->ThrowCurrentGrabbedObject();
    TryAutoResetTool();
}

void PlayerController::ResetGrabbedObject() {
    if (auto* grabbing = grabbingController.get()) grabbing->ResetGrabbedObject();
}

void PlayerController::TryAutoResetTool() {
    if (!autoResetTool) return;
    // The request works once. It is cleared before SetTool, so a nested call cannot repeat it, and
    // it is used up even when no tool is set to return to.
    autoResetTool = false;
    if (auto* tools = toolsController.get(); tools && autoResetToolType) tools->SetTool(*autoResetToolType);
}

void PlayerController::PutPackageOnPackagePlace(Package& package, PackagePlace& place) {
    // The hands are emptied only when the place accepts the package; on refusal the player goes on
    // holding it.
    if (place.TryAddPackage(package, false)) ResetGrabbedObject();
}

void PlayerController::GetPackageFromPackagePlace(PackagePlace& place) {
    // Checked before the removal, as a package taken out while the hands are full would have
    // nowhere to go.
    if (HaveGrabbedObject()) return;
    Package* package = nullptr;
    if (place.TryRemovePackage(package) && package) TryGrabObject(*package);
}

// Returns false, with the hands unchanged, when nothing is held, the held object is not a package
// or the receiver refuses it. The animation starts only after acceptance and before the hands let
// go.
bool PlayerController::TryGiveGrabbedPackageTo(IPackageInput& receiver) {
    auto* package = dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject());
    if (!package || !receiver.TryAddPackage(*package)) return false;
    receiver.AddPackageAnim(*package);
    ResetGrabbedObject();
    return true;
}

bool PlayerController::TryGetPackageFrom(IPackageOutput& source, Package& package) {
    // The order matters: with something already in the hands, the source is not asked and keeps
    // its package.
    if (HaveGrabbedObject() || !source.TryRemovePackage(package)) return false;
    package.ResetWorldScale();
    // A source may hand over a package whose object is inactive, so it is switched on before it is
    // grabbed.
    if (!package.sceneObject().activeSelf()) package.sceneObject().SetActive(true);
    TryGrabObject(package);
    return true;
}

bool PlayerController::TryPutInCurrentGrabbedPackageToCurrentFocusedPackagesStorage() {
    auto* interaction = interactionController.get();
    PackagesStorageInteractable* focused = nullptr;
    // The null check on interaction has to precede HaveFocused, which fills focused. Past this
    // condition a package is held and a storage has the focus.
    if (!dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject()) || !interaction ||
        !interaction->HaveFocused(focused))
        return false;
    PackagesStorage* storage = focused->PackagesStorage();
    return storage && TryGiveGrabbedPackageTo(*storage);
}

void PlayerController::ScanPackage(Package& package) {
    // Registration needs the manager, but the scan sound plays with or without it.
    if (auto* packages = PackagesManager::Instance()) packages->RegisterCompletedPackageScan(package);
    package.PlayScanSound();
}

// The three action calls go to the PlayerInteractionController class itself, not to
// interactionController, so they need no null check and work before that reference is set.
void PlayerController::AddActions(const ActionList& actions) {
    PlayerInteractionController::AddCurrentActions(actions);
}
void PlayerController::RemoveActions(const ActionList& actions) { PlayerInteractionController::RemoveActions(actions); }
void PlayerController::ClearActions() { PlayerInteractionController::ClearActions(); }

}  // namespace Tollmere
