/*
 * Fills the component registry with the game's structs, enums and components, so that each can be
 * reached through a string name and its members through named fields. One public entry point runs
 * the platform, input and audio registrations, names two physics layers, then calls local helpers
 * grouped by area and four further registration functions. Each entry pairs a string with a member
 * pointer inside a captureless lambda, so the helpers keep no state of their own and leave their
 * results in the registry. Types with common base members go through shared field functions, which
 * keeps their field names identical.
 */
#include "game/world/SceneTypes.h"

#include "game/ui/InteractionsButtonsUI.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/world/player/ActionsManager.h"
#include "game/world/interaction/BoundsInfo.h"
#include "game/world/interaction/CarryingObjectSectionUI.h"
#include "game/world/player/CrosshairUI.h"
#include "game/world/interaction/Door.h"
#include "game/world/vehicles/EnterVehicleDoor.h"
#include "game/world/interaction/Grabbable.h"
#include "game/world/interaction/InteractableFields.h"
#include "game/world/interaction/InteractionInfoUI.h"
#include "game/world/player/JoystickControllerUI.h"
#include "game/world/interaction/ObjectMovementController.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInputSystem.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/player/RotationAreaUI.h"
#include "game/world/SceneHelpers.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/vehicles/Vehicle.h"
#include "platform/input/SceneTypes.h"
#include "platform/physics/LayerMask.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/physics/SceneTypes.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "studio/audio/SceneTypes.h"
#include "studio/audio/Sound.h"

namespace Tollmere {

namespace {

using Engine::ComponentRegistry;

// Templated on the concrete type because each component gets its own FieldList<T>, while the
// member pointers all belong to Trigger. A pointer to a base member also applies to a derived
// object, so T must be Trigger or derive from it. A field added here appears on all three trigger
// components registered below.
template <class T>
void TriggerFields(Engine::FieldList<T>& f) {
    f.Field("layerMask", &Trigger::layerMask)
        .Field("useTriggerEnter", &Trigger::useTriggerEnter)
        .Field("useTriggerStay", &Trigger::useTriggerStay)
        .Field("useTriggerExit", &Trigger::useTriggerExit);
}

// The two pointers come from different levels: id is named through PlayerTool and pivot through
// PivotPlayerTool. T therefore has to offer both bases, and a tool without a pivot could not use
// this helper.
template <class T>
void ToolFields(Engine::FieldList<T>& f) {
    f.Field("id", &PlayerTool::id).Field("pivot", &PivotPlayerTool::pivot);
}

// Covers the value types and the enum, which go through RegisterStruct and RegisterEnum rather
// than the component call. The components whose fields carry matching names are registered by the
// later helpers.
void RegisterAssets() {
    ComponentRegistry::RegisterStruct<OutlineSetting>("OutlineSetting", [](auto& f) {
        f.Field("Color", &OutlineSetting::Color).Field("Width", &OutlineSetting::Width);
    });
    // LocalizationKey is named through ActionBase, so the entry relies on ThrowAction deriving
    // from it. Another action struct would need its own entry, since registering this one exposes
    // the field for ThrowAction alone.
    ComponentRegistry::RegisterStruct<ThrowAction>(
        "ThrowAction", [](auto& f) { f.Field("LocalizationKey", &ActionBase::LocalizationKey); });
    // Both end rotations are stored per pivot, while the duration and the open flag sit on Door.
    // Pivots of one door can thus turn by different amounts but share one timing value and one
    // state.
    ComponentRegistry::RegisterStruct<DoorPivot>("DoorPivot", [](auto& f) {
        f.Field("pivot", &DoorPivot::pivot)
            .Field("closedPivotsRotation", &DoorPivot::closedPivotsRotation)
            .Field("openPivotsRotation", &DoorPivot::openPivotsRotation);
    });
    // ToolButton is nested in PlayerToolsButtons, but its registered name leaves out the enclosing
    // class. Another nested struct called ToolButton would need a different string to stay
    // distinguishable.
    ComponentRegistry::RegisterStruct<PlayerToolsButtons::ToolButton>("ToolButton", [](auto& f) {
        f.Field("toolId", &PlayerToolsButtons::ToolButton::toolId)
            .Field("button", &PlayerToolsButtons::ToolButton::button);
    });
    // Maps each spelling to its enumerator, for example "CustomColliders" to
    // CalculateBoundsMethod::CustomColliders. The table is written by hand, so a new enumerator
    // has no name here until a pair is added, and the compiler will not point out the gap.
    ComponentRegistry::RegisterEnum<CalculateBoundsMethod>(
        "CalculateBoundsMethod", {{"AutomaticRenderers", CalculateBoundsMethod::AutomaticRenderers},
                                  {"AutomaticColliders", CalculateBoundsMethod::AutomaticColliders},
                                  {"CustomRenderers", CalculateBoundsMethod::CustomRenderers},
                                  {"CustomColliders", CalculateBoundsMethod::CustomColliders}});
}

void RegisterInteraction() {
    // "ThrowAction" is used here as a field name on ActionsManager, while the same string in
    // RegisterAssets names a struct type. The two uses are separate, so renaming one does not
    // rename the other.
    ComponentRegistry::Register<ActionsManager>("ActionsManager",
                                                [](auto& f) { f.Field("ThrowAction", &ActionsManager::ThrowAction); });
    // The alias only shortens the member pointers. Those pointers are formed outside the class, so
    // the members must stay accessible from here; making one private would break the build.
    ComponentRegistry::Register<PlayerInteractionController>("PlayerInteractionController", [](auto& f) {
        using P = PlayerInteractionController;
        f.Field("interactableLayerMask", &P::interactableLayerMask)
            .Field("obstaclesLayerMask", &P::obstaclesLayerMask)
            .Field("rayStart", &P::rayStart)
            .Field("maxDistance", &P::maxDistance)
            .Field("defaultOutlineSetting", &P::defaultOutlineSetting);
    });
    ComponentRegistry::Register<InteractionInfoUI>("InteractionInfoUI", [](auto& f) {
        f.Field("panel", &InteractionInfoUI::panel)
            .Field("hand", &InteractionInfoUI::hand)
            .Field("cant", &InteractionInfoUI::cant)
            .Field("animations", &InteractionInfoUI::animations);
    });
    ComponentRegistry::Register<CrosshairUI>("CrosshairUI",
                                             [](auto& f) { f.Field("crosshair", &CrosshairUI::crosshair); });
    ComponentRegistry::Register<CarryingObjectSectionUI>(
        "CarryingObjectSectionUI", [](auto& f) { f.Field("panel", &CarryingObjectSectionUI::panel); });
    ComponentRegistry::Register<InteractionsButtonsUI>(
        "InteractionsButtonsUI", [](auto& f) { f.Field("buttons", &InteractionsButtonsUI::buttons); });
    // Differs from the entry above by a single letter in the type name, and both expose a field
    // called "buttons". The index and label fields belong to this per-button type, not to the
    // InteractionsButtonsUI container.
    ComponentRegistry::Register<InteractionButtonUI>("InteractionButtonUI", [](auto& f) {
        f.Field("buttons", &InteractionButtonUI::buttons)
            .Field("index", &InteractionButtonUI::index)
            .Field("label", &InteractionButtonUI::label);
    });
    ComponentRegistry::Register<PlayerToolsButtons>(
        "PlayerToolsButtons", [](auto& f) { f.Field("toolButtons", &PlayerToolsButtons::toolButtons); });
    // Besides a field, this binds the method SetTool under a string through Operation, which makes
    // it reachable by name as well as by direct C++ call. Renaming the method leaves the string
    // "SetTool" unchanged unless both are edited.
    ComponentRegistry::Register<SetPlayerTool>("SetPlayerTool", [](auto& f) {
        f.Field("playerToolId", &SetPlayerTool::playerToolId).Operation("SetTool", &SetPlayerTool::SetTool);
    });
    // Registered by name alone, with no field callback, so no member of the type is exposed by
    // this call. Giving it a configurable member means adding a lambda here too.
    ComponentRegistry::Register<JumpButton>("JumpButton");
}

void RegisterCarrying() {
    // The shared interactable fields are added first and the type's own fields follow on the same
    // list. Dropping the InteractableFields call would still compile but would lose those common
    // fields for this component.
    ComponentRegistry::Register<Grabbable>("Grabbable", [](auto& f) {
        InteractableFields(f);
        f.Field("grabPoint", &Grabbable::grabPoint)
            .Field("destroyRigidbodyOnPickUp", &Grabbable::destroyRigidbodyOnPickUp)
            .Field("grabSound", &Grabbable::grabSound)
            .Field("throwSound", &Grabbable::throwSound);
    });
    // The selector field and the two custom lists are registered independently, so nothing here
    // ties the chosen method to a filled list.
    ComponentRegistry::Register<BoundsInfo>("BoundsInfo", [](auto& f) {
        f.Field("calculateBoundsMethod", &BoundsInfo::calculateBoundsMethod)
            .Field("customBoundsRenderers", &BoundsInfo::customBoundsRenderers)
            .Field("customBoundsColliders", &BoundsInfo::customBoundsColliders);
    });
    ComponentRegistry::Register<PlayerGrabbingController>("PlayerGrabbingController", [](auto& f) {
        f.Field("carriableObjectSocket", &PlayerGrabbingController::carriableObjectSocket)
            .Field("throwEndPoint", &PlayerGrabbingController::throwEndPoint)
            .Field("throwForce", &PlayerGrabbingController::throwForce);
    });
}

void RegisterPlayer() {
    // Gathers the player's parts as fields of one component. The controllers are also registered
    // as components of their own, so a new one needs both a field here and its own Register call.
    ComponentRegistry::Register<PlayerController>("PlayerController", [](auto& f) {
        using P = PlayerController;
        f.Field("model", &P::model)
            .Field("collider", &P::collider)
            .Field("movementController", &P::movementController)
            .Field("cameraController", &P::cameraController)
            .Field("interactionController", &P::interactionController)
            .Field("grabbingController", &P::grabbingController)
            .Field("vehicleController", &P::vehicleController)
            .Field("minimapController", &P::minimapController)
            .Field("toolsController", &P::toolsController)
            .Field("gameMinimapItem", &P::gameMinimapItem);
    });
    ComponentRegistry::Register<PlayerMovementController>("PlayerMovementController", [](auto& f) {
        f.Field("characterController", &PlayerMovementController::characterController)
            .Field("rotationSpeed", &PlayerMovementController::rotationSpeed)
            .Field("speedLevels", &PlayerMovementController::speedLevels);
    });
    ComponentRegistry::Register<PlayerMovementSpeedLevels>(
        "PlayerMovementSpeedLevels", [](auto& f) { f.Field("moveSpeeds", &PlayerMovementSpeedLevels::moveSpeeds); });
    ComponentRegistry::Register<PlayerCameraController>("PlayerCameraController", [](auto& f) {
        f.Field("maxCameraAngleUp", &PlayerCameraController::maxCameraAngleUp)
            .Field("maxCameraAngleDown", &PlayerCameraController::maxCameraAngleDown)
            .Field("camera", &PlayerCameraController::camera);
    });
    ComponentRegistry::Register<PlayerToolsController>("PlayerToolsController", [](auto& f) {
        f.Field("defaultTool", &PlayerToolsController::defaultTool).Field("tools", &PlayerToolsController::tools);
    });
    // Both tools expose exactly the common id and pivot fields. A field special to one of them
    // would go in its own lambda after ToolFields, not in the helper, which would put it on both.
    ComponentRegistry::Register<HandsPlayerTool>("HandsPlayerTool", [](auto& f) { ToolFields(f); });
    ComponentRegistry::Register<PackageScannerTool>("PackageScannerTool", [](auto& f) { ToolFields(f); });
    ComponentRegistry::Register<PlayerVehicleController>("PlayerVehicleController");
    ComponentRegistry::Register<PlayerMinimapController>(
        "PlayerMinimapController", [](auto& f) { f.Field("minimapCamera", &PlayerMinimapController::minimapCamera); });
    ComponentRegistry::Register<PlayerInputSystem>("PlayerInputSystem");
    ComponentRegistry::Register<RotationAreaUI>("RotationAreaUI");
    ComponentRegistry::Register<JoystickControllerUI>("JoystickControllerUI", [](auto& f) {
        f.Field("enabledAlpha", &JoystickControllerUI::enabledAlpha)
            .Field("panel", &JoystickControllerUI::panel)
            .Field("touchArea", &JoystickControllerUI::touchArea)
            .Field("joystick", &JoystickControllerUI::joystick)
            .Field("joystickMiddle", &JoystickControllerUI::joystickMiddle);
    });
    ComponentRegistry::Register<ObjectMovementController>("ObjectMovementController", [](auto& f) {
        using O = ObjectMovementController;
        f.Field("setMoveSpeedOnAwake", &O::setMoveSpeedOnAwake)
            .Field("moveSpeedKmH", &O::moveSpeedKmH)
            .Field("fallSpeed", &O::fallSpeed)
            .Field("rotationSpeed", &O::rotationSpeed)
            .Field("characterController", &O::characterController)
            .Field("isGroundedDetectionRayDistance", &O::isGroundedDetectionRayDistance)
            .Field("slopedDetectionRayDistance", &O::slopedDetectionRayDistance)
            .Field("slopeTolerance", &O::slopeTolerance);
    });
}

void RegisterWorldObjects() {
    ComponentRegistry::Register<PlayerManager>("PlayerManager", [](auto& f) {
        // The registered name starts with a capital while the member is initializeOrder. The
        // string is the registry's key and is independent of the C++ spelling, so making the two
        // match would change the key.
        f.Field("InitializeOrder", &PlayerManager::initializeOrder)
            .Field("playerObjectTemplate", &PlayerManager::playerObjectTemplate)
            .Field("defaultPlayerSpawnPoint", &PlayerManager::defaultPlayerSpawnPoint)
            .Field("ToolsUI", &PlayerManager::ToolsUI);
    });
    ComponentRegistry::Register<Door>("Door", [](auto& f) {
        InteractableFields(f);
        f.Field("duration", &Door::duration).Field("doorPivots", &Door::doorPivots).Field("open", &Door::open);
    });
    // This type and the next add nothing beyond the common interactable fields, unlike Door, which
    // appends its own after the same call.
    ComponentRegistry::Register<EnterVehicleDoor>("EnterVehicleDoor", [](auto& f) { InteractableFields(f); });
    ComponentRegistry::Register<NextDayInteractable>("NextDayInteractable", [](auto& f) { InteractableFields(f); });
    ComponentRegistry::Register<Trigger>("Trigger", [](auto& f) { TriggerFields(f); });
    ComponentRegistry::Register<TriggerPlayer>("TriggerPlayer", [](auto& f) { TriggerFields(f); });
    ComponentRegistry::Register<TriggerDeliveryCar>("TriggerDeliveryCar", [](auto& f) { TriggerFields(f); });
    ComponentRegistry::Register<FollowingObject>("FollowingObject", [](auto& f) {
        f.Field("followedTransform", &FollowingObject::followedTransform)
            .Field("followDelta", &FollowingObject::followDelta);
    });
    ComponentRegistry::Register<LookAtPlayerPosition>("LookAtPlayerPosition");
    // The two tween types each declare their own duration, so the field is listed separately for
    // each and no shared helper applies.
    ComponentRegistry::Register<SimpleLoopLocalMoveTween>("SimpleLoopLocalMoveTween", [](auto& f) {
        f.Field("moveOffset", &SimpleLoopLocalMoveTween::moveOffset)
            .Field("duration", &SimpleLoopLocalMoveTween::duration);
    });
    ComponentRegistry::Register<SimpleLoopScaleTween>("SimpleLoopScaleTween", [](auto& f) {
        f.Field("scaleOffset", &SimpleLoopScaleTween::scaleOffset).Field("duration", &SimpleLoopScaleTween::duration);
    });
}

}  // namespace

// The single function here with external linkage; the helpers above are in an unnamed namespace
// and run only through it. A new helper has no effect until it is called from this list.
void RegisterGameWorldSceneTypes() {
    Engine::RegisterPhysicsSceneTypes();
    Engine::Input::RegisterSceneTypes();
    VorlGames::VorlAudio::RegisterSceneTypes();
    // The layer numbers come from the constants on PlayerInteractionController, so the names
    // follow if those constants change. Writing the numbers out here would let the names and the
    // code using the constants drift apart.
    Engine::LayerMask::SetLayerName(PlayerInteractionController::InteractablesLayer, "Interactable");
    Engine::LayerMask::SetLayerName(PlayerInteractionController::GrabbedLayer, "Grabbed");
    RegisterAssets();
    RegisterInteraction();
    RegisterCarrying();
    RegisterPlayer();
    RegisterWorldObjects();
    RegisterParcelSceneTypes();
    RegisterRouteAndTutorialSceneTypes();
    RegisterTruckSceneTypes();
    RegisterVehicleSceneTypes();
}

}  // namespace Tollmere
