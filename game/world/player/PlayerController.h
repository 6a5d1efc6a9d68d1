#pragma once

#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/interaction/Interaction.h"
#include "game/world/player/PlayerToolsController.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

#include <typeinfo>

namespace Engine::Minimap {
class MinimapCamera;
}

namespace Tollmere {

class Grabbable;
class IPackageInput;
class IPackageOutput;
class Package;
class PackagePlace;
class PlayerCameraController;
class PlayerGrabbingController;
class PlayerInteractionController;
class PlayerMovementController;
class PlayerMovementSpeedLevels;
class PlayerVehicleController;
class Vehicle;

// The minimap package's camera that follows the player (the driving HUD's minimap); given no target
// of its own, it takes the player's object.
class PlayerMinimapController final : public Engine::SceneBehaviour {
public:
    Engine::Ref<Engine::Minimap::MinimapCamera> minimapCamera;

protected:
    void Start() override;
};

// The player object as the rest of the game sees it: its sub-controllers for walking, looking,
// interacting, carrying, driving and tools, and the operations the world calls on the player.
class PlayerController final : public Engine::SceneBehaviour {
public:
    // Template settings.
    Engine::Ref<Engine::SceneObject> model;
    Engine::Ref<Engine::Collider> collider;
    Engine::Ref<PlayerMovementController> movementController;
    Engine::Ref<PlayerCameraController> cameraController;
    Engine::Ref<PlayerInteractionController> interactionController;
    Engine::Ref<PlayerGrabbingController> grabbingController;
    Engine::Ref<PlayerVehicleController> vehicleController;
    Engine::Ref<PlayerMinimapController> minimapController;
    Engine::Ref<PlayerToolsController> toolsController;
    // The player's point on the map.
    Engine::Ref<Tollmere::GameMinimapItem> gameMinimapItem;
    bool autoResetTool = false;
    const std::type_info* autoResetToolType = nullptr;

    // With the main camera; a template without a camera of its own carries that one in its head.
    void Init(Engine::Render::Camera* playerCamera);

    PlayerMovementController* MovementController() const { return movementController.get(); }
    PlayerMovementSpeedLevels* SpeedLevels() const;
    Engine::SceneObject* Camera() const;
    Engine::Minimap::MinimapCamera* MinimapCamera() const;
    Tollmere::GameMinimapItem* GameMinimapItem() const { return gameMinimapItem.get(); }
    PlayerTool* CurrentTool() const;
    bool InVehicle() const { return ActiveVehicle() != nullptr; }
    Vehicle* ActiveVehicle() const;
    bool InVehicleForklift() const;
    bool InVehicleDeliveryCar() const;
    Engine::Collider* GetCollider() const { return collider.get(); }

    bool IsCurrentTool(std::string_view playerToolId) const;
    void SetTool(PlayerTool& tool);
    void SetTool(std::string_view playerToolId);
    template <class T>
    void SetTool() {
        if (auto* tools = toolsController.get()) tools->SetTool<T>();
    }
    void SetInteractionsEnabled(bool value);
    // Lets the player walk, turn and interact (true) or holds all three (false).
    void SetControlsEnabled(bool value);

    void TryInteract();
    void ResetCurrentInteractable();

    // Keeps only the turn about the vertical axis.
    void ResetRotation();
    // Teleports with the capsule off; both movement flags end as they were.
    void MoveToPoint(Engine::Transform& point, bool resetRotation);
    void MoveToPosition(const Engine::Vector3& position, bool resetRotation);
    void EnterToVehicle(Vehicle& vehicle);
    void ExitVehicle(Engine::Transform& point);
    void ResetVehicleSpeed();
    void SetModelVisible(bool value);
    void SetPlayerObjectEnabled(bool value);
    // The HUD's jump button; the player does not jump.
    void Jump() {}

    // ---- carrying ----
    bool TryGrabObject(Grabbable& grabbable);
    bool HaveGrabbedObject() const;
    void DropCurrentGrabbedObject();
    void ThrowCurrentGrabbedObject();
    void ResetGrabbedObject();
    template <class T>
    void SetAutoResetToolTo() {
        autoResetToolType = &typeid(T);
        autoResetTool = true;
    }
    void TryAutoResetTool();
    // ---- parcels ----
    void PutPackageOnPackagePlace(Package& package, PackagePlace& place);
    void GetPackageFromPackagePlace(PackagePlace& place);
    bool TryGiveGrabbedPackageTo(IPackageInput& receiver);
    bool TryGetPackageFrom(IPackageOutput& source, Package& package);
    bool TryPutInCurrentGrabbedPackageToCurrentFocusedPackagesStorage();
    void ScanPackage(Package& package);

    void AddActions(const ActionList& actions);
    void RemoveActions(const ActionList& actions);
    void ClearActions();

private:
    template <class F>
    void Teleport(bool resetRotation, F&& place);
};

}  // namespace Tollmere
