/*
 * Spawns the player from a template, places it and switches it on, then carries it between walking
 * and driving. Both ways of switching change the player object, the cameras and the HUD together,
 * so that one mode's controls are hidden while the other's are shown. Action requests are passed
 * on to the player, while the HUD buttons are redrawn from the shared list whenever its change
 * event is raised. Managers and UI are looked up at each use and skipped when absent.
 */
#include "game/world/player/PlayerManager.h"

#include "game/core/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/ui/InteractionsButtonsUI.h"
#include "game/ui/UIManager.h"
#include "game/world/player/CrosshairUI.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/vehicles/Vehicle.h"
#include "game/world/vehicles/VehicleCamera.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/scene/Templates.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

namespace {
void SetCrosshairVisible(bool value) {
    if (auto* crosshair = CrosshairUI::Instance()) crosshair->SetVisible(value);
}
// Takes a pointer to one of UIManager's visibility setters, so the three constants below can share
// a single null check.
void SetView(void (UIManager::*setVisible)(bool), bool visible) {
    if (auto* ui = UIManager::Instance()) (ui->*setVisible)(visible);
}
constexpr auto MovementInputs = &UIManager::SetPlayerMovementInputsVisible;
constexpr auto VehicleInputs = &UIManager::SetPlayerVehicleInputsVisible;
constexpr auto Actions = &UIManager::SetPlayerActionsVisible;
}  // namespace

void PlayerManager::Initialize() {
    SpawnPlayerObject();
    PlayerController* spawned = player_.get();
    if (!spawned) {
        // The rest of the game still starts; there is just nobody to play.
        Engine::Debug::LogError("PlayerManager: the player template '" + playerObjectTemplate +
                                "' gave no PlayerController");
        return;
    }
    auto* cameras = CameraManager::Instance();
    spawned->Init(cameras ? cameras->MainCamera() : nullptr);
    // The player is moved before it is switched on and announced, so PlayerSpawned listeners find
    // it at the spawn point.
    if (auto* spawn = defaultPlayerSpawnPoint.get())
        spawned->MoveToPoint(*spawn, true);
    else
        Engine::Debug::LogWarning("PlayerManager: no spawn point; the player starts where the template puts it");
    SetPlayerObjectActive(true);
    PlayerSpawned.Raise();
    // Removing first leaves a single subscription even if Initialize runs again.
    PlayerInteractionController::CurrentActionsChanged.Remove(this, &PlayerManager::UpdateActionsUI);
    PlayerInteractionController::CurrentActionsChanged.Add(this, &PlayerManager::UpdateActionsUI);
}

void PlayerManager::OnDestroy() {
    PlayerInteractionController::CurrentActionsChanged.Remove(this, &PlayerManager::UpdateActionsUI);
}

// A failed spawn and a template without a PlayerController both leave player_ empty, which
// Initialize reports.
void PlayerManager::SpawnPlayerObject() {
    Engine::SceneObject* object = Engine::Templates::Instantiate(playerObjectTemplate, &transform());
    player_ = Engine::Ref<PlayerController>(object ? object->GetComponent<PlayerController>() : nullptr);
}

void PlayerManager::SetPlayerObjectActive(bool value) {
    if (auto* p = player_.get()) p->SetPlayerObjectEnabled(value);
    SetView(MovementInputs, value);
    SetCrosshairVisible(value);
}

// Unlike SetPlayerObjectActive, this leaves the player object enabled and the movement inputs on
// screen; only control and the crosshair change.
void PlayerManager::SetPlayerInputAny(bool value) {
    if (auto* p = player_.get()) p->SetControlsEnabled(value);
    SetCrosshairVisible(value);
}

// Switching the player object off also hides the walking inputs and crosshair, before the
// vehicle's inputs are shown. TryExitCurrentVehicle reverses the object, camera, input and banner
// steps, so a change to one of these here usually needs its counterpart there.
void PlayerManager::EnterVehicle(Vehicle& vehicle) {
    SetPlayerObjectActive(false);
    if (auto* p = player_.get()) p->EnterToVehicle(vehicle);
    if (auto* vehicles = VehiclesManager::Instance()) vehicles->TryShowHeavilyDamagedCarInfo(&vehicle);
    if (auto* camera = VehicleCamera::Instance()) camera->StickCameraToVehicle(&vehicle, vehicle.ActiveCameraPoint());
    if (auto* cameras = CameraManager::Instance()) cameras->SetActiveMainCamera(false);
    SetView(VehicleInputs, true);
    if (auto* minimap = MinimapManager::Instance()) minimap->OnFullScreenMinimapHide();
    if (auto* game = GameManager::Instance(); game && game->ShowAdBannerInVehicle()) game->ShowBannerAd();
}

bool PlayerManager::TryExitCurrentVehicle() {
    PlayerController* p = player_.get();
    Vehicle* vehicle = p ? p->ActiveVehicle() : nullptr;
    if (!vehicle) return false;
    Engine::Transform* point = nullptr;
    // Leaving needs both the vehicle's consent and an exit point. This is settled before anything
    // is switched, so a refusal shows the message and the player simply stays in the driving mode.
    if (!vehicle->CanPlayerExit(point) || !point) {
        if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(GameText::Localize("UI_CANT_EXIT_VEHICLE_INFO"), -1.0f);
        return false;
    }
    SetPlayerObjectActive(true);
    // The point was checked above, so it can be dereferenced here; the player object is already
    // enabled when it is placed there.
    p->ExitVehicle(*point);
    if (auto* camera = VehicleCamera::Instance()) camera->StickCameraToVehicle(nullptr, nullptr);
    if (auto* cameras = CameraManager::Instance()) cameras->SetActiveMainCamera(true);
    SetView(VehicleInputs, false);
    if (auto* game = GameManager::Instance(); game && game->ShowAdBannerInVehicle()) game->HideBannerAd();
    return true;
}

void PlayerManager::PerformAction(ActionBase& action) {
    action.Perform();
    if (auto* p = player_.get()) p->ResetCurrentInteractable();
}

// An empty list stops here and never reaches the player.
void PlayerManager::AddActions(const ActionList& actions) {
    if (actions.empty()) return;
    if (auto* p = player_.get()) p->AddActions(actions);
}

void PlayerManager::RemoveActions(const ActionList& actions) {
    if (actions.empty()) return;
    if (auto* p = player_.get()) p->RemoveActions(actions);
}

void PlayerManager::ClearActions() {
    if (auto* p = player_.get()) p->ClearActions();
}

// The list is handed over even when empty, so the buttons are told that nothing is left, and the
// view around them is then hidden.
void PlayerManager::UpdateActionsUI() {
    const auto& actions = PlayerInteractionController::CurrentActions;
    if (auto* buttons = InteractionsButtonsUI::Instance()) buttons->ShowActions(actions);
    SetView(Actions, !actions.empty());
}

}  // namespace Tollmere
