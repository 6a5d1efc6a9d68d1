/*
 * Makes the map and tutorial types loadable from scene data by pairing names with their members,
 * and for the map manager with methods too. One public function drives it: the platform's minimap
 * types come first, then the game's map manager and visibility listener, the text reference, the
 * tutorial manager, and last the objective kinds through a private helper. An objective kind first
 * passes its collector to TutorialObjectiveFields, which adds what the kinds have in common, and
 * then adds its own members if it has some. A kind left out of the helper has no registration
 * here, even though it compiles.
 */
#include "game/world/SceneTypes.h"
#include "game/world/minimap/FullscreenMinimapVisibilityListener.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/tutorial/TutorialObjectiveFields.h"
#include "game/world/tutorial/TutorialObjectives.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/interaction/Interaction.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/contracts/UpgradeContract.h"
#include "game/world/vehicles/Vehicle.h"
#include "platform/minimap/SceneTypes.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

namespace {
// An objective kind with no fields of its own beyond the shared ones.
template <class Kind>
void RegisterPlainObjective(std::string_view name) {
    // The name is passed beside the template argument because C++ offers no portable way to get a
    // class name as written in source. The two have to be kept in step by hand; a mismatch still
    // compiles.
    Engine::ComponentRegistry::Register<Kind>(name, [](auto& f) { TutorialObjectiveFields(f); });
}

void RegisterTutorialObjectiveKinds() {
    using Engine::ComponentRegistry;
    // Maps the words used in scene data to enum values, for the vehicleType field registered
    // further down. An enumerator added to Vehicles needs its own pair here before a scene can
    // name it.
    ComponentRegistry::RegisterEnum<EnterVehicleObjective::Vehicles>(
        "EnterVehicleObjective.Vehicles", {{"Forklift", EnterVehicleObjective::Vehicles::Forklift},
                                           {"DeliveryCar", EnterVehicleObjective::Vehicles::DeliveryCar}});
    // The contract is what the objective compares a purchase with: an unlock of a different
    // contract leaves it open.
    ComponentRegistry::Register<BuyUnlockDeliveryContractObjective>("BuyUnlockDeliveryContractObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("deliveryContract", &BuyUnlockDeliveryContractObjective::deliveryContract);
    });
    // requiredLevel belongs to upgradeContract: a contract already at level 2 satisfies a required
    // level of 1 as soon as the step becomes current, without another purchase.
    ComponentRegistry::Register<BuyUpgradeObjective>("BuyUpgradeObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("upgradeContract", &BuyUpgradeObjective::upgradeContract)
            .Field("requiredLevel", &BuyUpgradeObjective::requiredLevel);
    });
    ComponentRegistry::Register<DeliverPackagesObjective>("DeliverPackagesObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("requiredCount", &DeliverPackagesObjective::requiredCount);
    });
    ComponentRegistry::Register<EnterPlayerTriggerObjective>("EnterPlayerTriggerObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("triggerPlayer", &EnterPlayerTriggerObjective::triggerPlayer);
    });
    ComponentRegistry::Register<EnterVehicleObjective>("EnterVehicleObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("vehicleType", &EnterVehicleObjective::vehicleType);
    });
    // Several kinds, this one among them, do not end in "Objective". The registered string follows
    // the class name as it stands, so it must not be made uniform with the others.
    ComponentRegistry::Register<LoadPackagesIntoDeliveryTruckPackageStorage>(
        "LoadPackagesIntoDeliveryTruckPackageStorage", [](auto& f) {
            TutorialObjectiveFields(f);
            f.Field("deliveryTruck", &LoadPackagesIntoDeliveryTruckPackageStorage::deliveryTruck)
                .Field("requiredCount", &LoadPackagesIntoDeliveryTruckPackageStorage::requiredCount);
        });
    ComponentRegistry::Register<PickupPackagesObjective>("PickupPackagesObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("requiredCount", &PickupPackagesObjective::requiredCount);
    });
    ComponentRegistry::Register<SetToolObjective>("SetToolObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("wantedPlayerToolId", &SetToolObjective::wantedPlayerToolId);
    });
    // The truck reference is a filter. Shipping events are raised per truck, and one from a
    // different truck does not complete the step.
    ComponentRegistry::Register<ShipDeliveryTruckObjective>("ShipDeliveryTruckObjective", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("deliveryTruck", &ShipDeliveryTruckObjective::deliveryTruck);
    });
    ComponentRegistry::Register<WaitForEmptyDeliveryTruckCargo>("WaitForEmptyDeliveryTruckCargo", [](auto& f) {
        TutorialObjectiveFields(f);
        f.Field("deliveryTruck", &WaitForEmptyDeliveryTruckCargo::deliveryTruck);
    });
    // Easily confused with PutInPackageIntoDeliveryCarStorage below, whose name lacks the final
    // "Count". That one completes on a single parcel, this one has a number of parcels to reach.
    ComponentRegistry::Register<PutInPackageIntoDeliveryCarStorageCount>(
        "PutInPackageIntoDeliveryCarStorageCount", [](auto& f) {
            TutorialObjectiveFields(f);
            f.Field("requiredCount", &PutInPackageIntoDeliveryCarStorageCount::requiredCount);
        });
    RegisterPlainObjective<ClickDeliveryMinimapItemObjective>("ClickDeliveryMinimapItemObjective");
    RegisterPlainObjective<ClickPickupMinimapItemObjective>("ClickPickupMinimapItemObjective");
    RegisterPlainObjective<GoSleepObjective>("GoSleepObjective");
    RegisterPlainObjective<OpenMinimapObjective>("OpenMinimapObjective");
    RegisterPlainObjective<PutInPackageIntoDeliveryCarStorage>("PutInPackageIntoDeliveryCarStorage");
    RegisterPlainObjective<PutInPackageIntoPlayerBaseRack>("PutInPackageIntoPlayerBaseRack");
    RegisterPlainObjective<RefuelDeliveryCarObjective>("RefuelDeliveryCarObjective");
    RegisterPlainObjective<ScanPackageObjective>("ScanPackageObjective");
    // Has no fields of its own although it runs through several stages: it sets its arrow target
    // itself as the stages change.
    RegisterPlainObjective<DriveToNpcCityPointAndCompleteDeliveryObjective>(
        "DriveToNpcCityPointAndCompleteDeliveryObjective");
}
}  // namespace

// The one function here with external linkage; the helpers above sit in an unnamed namespace and
// are reached through it.
void RegisterRouteAndTutorialSceneTypes() {
    using Engine::ComponentRegistry;
    namespace Minimap = Engine::Minimap;
    Minimap::RegisterSceneTypes();
    // Field takes a data member, Operation a member function, which makes the map's show, hide,
    // clear and line width calls available by name. estimatedDriveDistanceForOneFuelLitre is a
    // divisor: with 185, a planned route of 1850 gives an estimate of 10 litres.
    ComponentRegistry::Register<MinimapManager>("MinimapManager", [](auto& f) {
        using M = MinimapManager;
        f.Field("fullScreenMinimapCamera", &M::fullScreenMinimapCamera)
            .Field("minimapRenderer", &M::minimapRenderer)
            .Field("minimapRoutes", &M::minimapRoutes)
            .Field("defaultMinimapRouteLineWidth", &M::defaultMinimapRouteLineWidth)
            .Field("onFullscreenMinimapRouteLineWidth", &M::onFullscreenMinimapRouteLineWidth)
            .Field("maxPlayerYPositionOnBackToRoute", &M::maxPlayerYPositionOnBackToRoute)
            .Field("estimatedDriveDistanceForOneFuelLitre", &M::estimatedDriveDistanceForOneFuelLitre)
            .Field("minTutorialStepToShowPickupPoints", &M::minTutorialStepToShowPickupPoints)
            .Field("minTutorialStepToShowGasStationPoint", &M::minTutorialStepToShowGasStationPoint)
            .Field("minTutorialStepToShowUpgradesPoints", &M::minTutorialStepToShowUpgradesPoints)
            .Operation("ClearRoutes", &M::ClearRoutes)
            .Operation("OnFullScreenMinimapShow", &M::OnFullScreenMinimapShow)
            .Operation("OnFullScreenMinimapHide", &M::OnFullScreenMinimapHide)
            .Operation("SetDefaultMinimapRouteLineWidth", &M::SetDefaultMinimapRouteLineWidth)
            .Operation("SetFullscreenMinimapRouteLineWidth", &M::SetFullscreenMinimapRouteLineWidth);
    });
    ComponentRegistry::Register<FullscreenMinimapVisibilityListener>(
        "FullscreenMinimapVisibilityListener", [](auto& f) {
            f.Field("onVisible", &FullscreenMinimapVisibilityListener::onVisible)
                .Field("onNotVisible", &FullscreenMinimapVisibilityListener::onNotVisible);
        });
    // An objective's key is taken from entry when it has text, and from entryId when entry is
    // empty, so 4711 becomes "4711". With an empty table the entry is passed over and the kind's
    // name is used.
    ComponentRegistry::RegisterStruct<LocalizedTextReference>("LocalizedTextReference", [](auto& f) {
        f.Field("table", &LocalizedTextReference::table)
            .Field("entry", &LocalizedTextReference::entry)
            .Field("entryId", &LocalizedTextReference::entryId);
    });
    // Both templates are given as names, such as "TutorialWorldArrow", from which the manager
    // creates arrows and hands when an objective asks for them.
    ComponentRegistry::Register<TutorialManager>("TutorialManager", [](auto& f) {
        f.Field("worldTutorialArrowTemplate", &TutorialManager::worldTutorialArrowTemplate)
            .Field("uiTutorialArrowTemplate", &TutorialManager::uiTutorialArrowTemplate);
    });
    RegisterTutorialObjectiveKinds();
}

}  // namespace Tollmere
