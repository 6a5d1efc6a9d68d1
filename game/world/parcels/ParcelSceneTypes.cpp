/*
 * Tells the component registry which names scene data may use for the enums, value structs and
 * components of parcels, contracts, customers, city and base, and which members those names fill.
 * Each description is a chain of pairs, a text key and a member pointer, and helper templates
 * supply the keys that related classes share. The single public function registers the enums first
 * and then calls the groups, so it has to run before a scene using these types is read. State that
 * arises during play, such as a storage's contents or the manager's parcel list, is left out of
 * the descriptions.
 */
#include "game/world/SceneTypes.h"

#include "game/world/city/CityManager.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/city/Customers.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/interaction/InteractableFields.h"
#include "game/world/city/NpcManager.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesPlacesContainer.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/contracts/ShowContractInteractables.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/minimap/WaitForPlayerOrDeliveryCarPoint.h"
#include "platform/render/Sprite.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/SceneValue.h"
#include "studio/audio/Sound.h"

namespace Tollmere {

namespace {

using Engine::ComponentRegistry;

// Shared by the single place and the stack. T has to derive from PackagePlace, because pointers to
// the base's members are used on the derived type.
template <class T>
void PlaceFields(Engine::FieldList<T>& f) {
    // Adds the keys common to interactable objects; leaving it out would make scenes unable to set
    // them on places.
    InteractableFields(f);
    f.Field("packagePoint", &PackagePlace::packagePoint)
        .Field("noPackageGhost", &PackagePlace::noPackageGhost)
        .Field("restrictPackageType", &PackagePlace::restrictPackageType)
        .Field("restrictedPackageType", &PackagePlace::restrictedPackageType)
        .Field("destroyPackageRigidbodyOnAdd", &PackagePlace::destroyPackageRigidbodyOnAdd)
        .Field("blockPlayerAddingPackage", &PackagePlace::blockPlayerAddingPackage)
        .Field("blockPlayerGettingPackage", &PackagePlace::blockPlayerGettingPackage);
}

// Covers what delivery and upgrade contracts have in common. The level members are looked up
// through T, so each contract type can have its own kind of level in "levels".
template <class T>
void ContractFields(Engine::FieldList<T>& f) {
    // The text is the key found in scene data and the pointer is the C++ side. A member can be
    // renamed freely, but changing the text cuts existing scenes off from it.
    f.Field("id", &Contract::id).Field("level", &T::level).Field("levels", &T::levels).Field("currency", &T::currency);
}

// Goes from the inside out: ranges and dictionaries, then levels, then the contracts holding them,
// and last the managers holding the contracts.
void RegisterContracts() {
    // RegisterStruct is for plain values nested in other types, Register for components placed on
    // scene objects. A range such as 1 to 3 is written as min 1 and max 3.
    ComponentRegistry::RegisterStruct<IntRange>(
        "IntRange", [](auto& f) { f.Field("min", &IntRange::min).Field("max", &IntRange::max); });
    // The map is stored as two fields, keys and values, instead of pairs, so an edit to one in
    // scene data needs the matching edit to the other.
    ComponentRegistry::RegisterStruct<PackageSizeFloatDictionary>("PackageSizeFloatDictionary", [](auto& f) {
        f.Field("keyData", &PackageSizeFloatDictionary::keyData)
            .Field("valueData", &PackageSizeFloatDictionary::valueData);
    });
    ComponentRegistry::RegisterStruct<DeliveryContractLevel>("DeliveryContractLevel", [](auto& f) {
        using L = DeliveryContractLevel;
        // These values belong to one level, so an upgrade can change the price, shipment limit,
        // daily counts and base reward together.
        f.Field("buyPrice", &L::buyPrice)
            .Field("minPlayerLevel", &L::minPlayerLevel)
            .Field("maxShipmentPackagesCount", &L::maxShipmentPackagesCount)
            .Field("EverydayNewDeliveryPackagesCountRange", &L::EverydayNewDeliveryPackagesCountRange)
            .Field("EverydayNewDeliveryPackagesPriorityCountRange", &L::EverydayNewDeliveryPackagesPriorityCountRange)
            .Field("EverydayNewDeliveryPackagesNonPriorityCountRange",
                   &L::EverydayNewDeliveryPackagesNonPriorityCountRange)
            .Field("PackageBaseRewardPerSize", &L::PackageBaseRewardPerSize);
    });
    ComponentRegistry::RegisterStruct<DeliveryContract>("DeliveryContract", [](auto& f) {
        using C = DeliveryContract;
        // The shared keys are added by a call of their own, and the chain below continues on the
        // same list.
        ContractFields(f);
        // The letter goes through a setter because scene data supplies text while parcels use a
        // single char16_t. The scan reward sits here on the contract, unlike the base reward,
        // which is set per level.
        f.Field("number", &C::number)
            .Property("letter", &C::SetLetterText)
            .Field("truckName", &C::truckName)
            .Field("showBoardOneDayBeforeContractSeller", &C::showBoardOneDayBeforeContractSeller)
            .Field("beginShowContractSellerDayNumber", &C::beginShowContractSellerDayNumber)
            .Field("descriptionLocalizedKey", &C::descriptionLocalizedKey)
            .Field("newPackagesDays", &C::newPackagesDays)
            .Field("PackageScanRewardPerSize", &C::PackageScanRewardPerSize);
    });
    // An upgrade level has just a price and a required player level; the parcel counts and rewards
    // of delivery levels have no counterpart here.
    ComponentRegistry::RegisterStruct<UpgradeContractLevel>("UpgradeContractLevel", [](auto& f) {
        f.Field("buyPrice", &UpgradeContractLevel::buyPrice)
            .Field("minPlayerLevel", &UpgradeContractLevel::minPlayerLevel);
    });
    ComponentRegistry::RegisterStruct<UpgradeContract>("UpgradeContract", [](auto& f) {
        using C = UpgradeContract;
        ContractFields(f);
        f.Field("nameLocalizedString", &C::nameLocalizedString)
            .Field("descriptionLocalizedString", &C::descriptionLocalizedString)
            .Field("upgradeLocalizedString", &C::upgradeLocalizedString);
    });
    // Registered without a description, so a scene can contain the component but has no keys of
    // this class to set.
    ComponentRegistry::Register<ContractManager>("ContractManager");
    ComponentRegistry::Register<DeliveryContractsManager>(
        "DeliveryContractsManager", [](auto& f) { f.Field("contracts", &DeliveryContractsManager::contracts); });
    ComponentRegistry::Register<UpgradesContractsManager>("UpgradesContractsManager", [](auto& f) {
        using U = UpgradesContractsManager;
        // Each of the four upgrades has both a contract and a map marker. The warehouse marker's
        // key lacks the "Game" found in the other three, so it cannot be derived from their
        // pattern.
        f.Field("moveSpeedContract", &U::moveSpeedContract)
            .Field("deliveryCarFuelTankContract", &U::deliveryCarFuelTankContract)
            .Field("deliveryCarPackagesStorageCapacityContract", &U::deliveryCarPackagesStorageCapacityContract)
            .Field("playerBaseWarehouseContract", &U::playerBaseWarehouseContract)
            .Field("contracts", &U::contracts)
            .Field("moveSpeedContractGameMinimapItem", &U::moveSpeedContractGameMinimapItem)
            .Field("deliveryCarFuelTankContractGameMinimapItem", &U::deliveryCarFuelTankContractGameMinimapItem)
            .Field("deliveryCarPackagesStorageCapacityContractGameMinimapItem",
                   &U::deliveryCarPackagesStorageCapacityContractGameMinimapItem)
            .Field("playerBaseWarehouseContractMinimapItem", &U::playerBaseWarehouseContractMinimapItem)
            .Field("deliveryCarPackagesStorageCapacityLevels", &U::deliveryCarPackagesStorageCapacityLevels);
    });
    // Needs the interactable keys plus a link to the delivery contract it presents; the upgrade
    // variant below follows the same pattern with its own contract type.
    ComponentRegistry::Register<ShowDeliveryContractUpgradeInteractable>(
        "ShowDeliveryContractUpgradeInteractable", [](auto& f) {
            InteractableFields(f);
            f.Field("deliveryContract", &ShowDeliveryContractUpgradeInteractable::deliveryContract);
        });
    ComponentRegistry::Register<ShowUpgradeInteractable>("ShowUpgradeInteractable", [](auto& f) {
        InteractableFields(f);
        f.Field("upgradeContract", &ShowUpgradeInteractable::upgradeContract);
    });
}

void RegisterParcels() {
    ComponentRegistry::Register<Package>("Package", [](auto& f) {
        using P = Package;
        // A parcel's keys come from three layers: interactable, grabbable and the parcel itself.
        // The grabbable ones are named through their base class in the chain below.
        InteractableFields(f);
        // Scene data sets size, sounds, labels and colours only. The order and the id letter have
        // no keys, because they differ for each parcel made from the same template.
        f.Field("grabPoint", &Grabbable::grabPoint)
            .Field("grabSound", &Grabbable::grabSound)
            .Field("throwSound", &Grabbable::throwSound)
            .Field("size", &P::size)
            .Field("allowBiggerPackagesOnIt", &P::allowBiggerPackagesOnIt)
            .Field("numberTexts", &P::numberTexts)
            .Field("priorityText", &P::priorityText)
            .Field("scanSound", &P::scanSound)
            .Field("idBackgroundsRenderers", &P::idBackgroundsRenderers)
            .Field("deliveryPackageBackgroundColor", &P::deliveryPackageBackgroundColor)
            .Field("pickupPackageBackgroundColor", &P::pickupPackageBackgroundColor)
            .Field("statusLabels", &P::statusLabels)
            .Field("statusLabelsBackgrounds", &P::statusLabelsBackgrounds)
            .Field("statusLabelsBackgroundsRenderers", &P::statusLabelsBackgroundsRenderers)
            .Field("statusLabelsTexts", &P::statusLabelsTexts)
            .Field("priorityStatusBackgroundColor", &P::priorityStatusBackgroundColor)
            .Field("expiredStatusBackgroundColor", &P::expiredStatusBackgroundColor);
    });
    ComponentRegistry::Register<PackagePlace>("PackagePlace", [](auto& f) { PlaceFields(f); });
    // A stack is described as a place with one extra key, so a key added to PlaceFields reaches
    // both.
    ComponentRegistry::Register<PackagePlaceStack>("PackagePlaceStack", [](auto& f) {
        PlaceFields(f);
        f.Field("maxPackagesCount", &PackagePlaceStack::maxPackagesCount);
    });
    ComponentRegistry::Register<PackagesPlacesContainer>("PackagesPlacesContainer", [](auto& f) {
        // The id is also the key of the rack's saved record and defaults to 0, so each rack needs
        // its own. The order of packagePlaces is the slot order in that record; reordering the
        // list moves saved parcels.
        f.Field("id", &PackagesPlacesContainer::id).Field("packagePlaces", &PackagesPlacesContainer::packagePlaces);
    });
    ComponentRegistry::Register<PackagesStorage>("PackagesStorage", [](auto& f) {
        // The member defaults are a limit of 5, no entry point and no keeping over night. The
        // parcels inside have no key, since they come from play and not from the scene.
        f.Field("maxStorage", &PackagesStorage::maxStorage)
            .Field("intoPoint", &PackagesStorage::intoPoint)
            .Field("keepsPackagesOverNight", &PackagesStorage::keepsPackagesOverNight);
    });
    ComponentRegistry::Register<PackagesStorageInteractable>("PackagesStorageInteractable", [](auto& f) {
        using S = PackagesStorageInteractable;
        InteractableFields(f);
        // The restricted type can be given here, but the restricted letter has no key: it is
        // supplied in code by SetRestrictPackagesIdLetter. Until then, switching on the letter
        // restriction alone makes CanPutInPackage refuse every parcel.
        f.Field("canOpenStorage", &S::canOpenStorage)
            .Field("packagesStorage", &S::packagesStorage)
            .Field("restrictPackagesType", &S::restrictPackagesType)
            .Field("restrictedPackagesType", &S::restrictedPackagesType)
            .Field("restrictPackagesIdLetter", &S::restrictPackagesIdLetter);
    });
    // The position in the list is the upgrade level, counted from 0: with 5 and 8, level 1 holds
    // 8. The built-in default is a single level with capacity 0.
    ComponentRegistry::Register<PackagesStorageCapacityLevels>(
        "PackagesStorageCapacityLevels", [](auto& f) { f.Field("levels", &PackagesStorageCapacityLevels::levels); });
    ComponentRegistry::Register<PackageSpawner>("PackageSpawner",
                                                [](auto& f) { f.Field("spawnSphere", &PackageSpawner::spawnSphere); });
    ComponentRegistry::Register<PackagesManager>("PackagesManager", [](auto& f) {
        using M = PackagesManager;
        // packagesTemplates is indexed by PackageSize, so it needs an entry for Small, Medium and
        // Big in the numeric order of the enum. The remaining keys are the spawner and the two
        // count ranges.
        f.Field("packageSpawner", &M::packageSpawner)
            .Field("packagesTemplates", &M::packagesTemplates)
            .Field("newDayNewPickupPackagesCountRange", &M::newDayNewPickupPackagesCountRange)
            .Field("randomPickupPackagesCountRange", &M::randomPickupPackagesCountRange);
    });
}

// Shared by the customers who wait for a delivery and those who hand over a pick-up; both must
// derive from Npc and be interactable.
template <class T>
void NpcFields(Engine::FieldList<T>& f) {
    InteractableFields(f);
    f.Field("playerTrigger", &Npc::playerTrigger).Field("npcModel", &Npc::npcModel).Field("moveSpeed", &Npc::moveSpeed);
}

void RegisterCustomers() {
    ComponentRegistry::Register<NpcModel>("NpcModel", [](auto& f) { f.Field("animator", &NpcModel::animator); });
    // Has no keys of its own, but the interactable ones still have to be added for a scene to set
    // them.
    ComponentRegistry::Register<NpcMoneyInteractable>("NpcMoneyInteractable", [](auto& f) { InteractableFields(f); });
    // Does not use NpcFields although it also has a playerTrigger: the member is taken from this
    // class itself, and the model and speed keys are not offered.
    ComponentRegistry::Register<LookAtPlayerNpc>("LookAtPlayerNpc", [](auto& f) {
        f.Field("playerTrigger", &LookAtPlayerNpc::playerTrigger)
            .Field("triggerCollider", &LookAtPlayerNpc::triggerCollider);
    });
    ComponentRegistry::Register<WaitForDeliveryNpc>("WaitForDeliveryNpc", [](auto& f) {
        using W = WaitForDeliveryNpc;
        NpcFields(f);
        // A delivery ends with the customer, hence an intoPoint, a point at the hands and the
        // money object with its sound.
        f.Field("intoPoint", &W::intoPoint)
            .Field("packageIdCanvas", &W::packageIdCanvas)
            .Field("packageText", &W::packageText)
            .Field("packagePoint", &W::packagePoint)
            .Field("packageHandsPoint", &W::packageHandsPoint)
            .Field("moneyInteractable", &W::moneyInteractable)
            .Field("getMoneySound", &W::getMoneySound);
    });
    ComponentRegistry::Register<WaitForPickupNpc>("WaitForPickupNpc", [](auto& f) {
        using W = WaitForPickupNpc;
        NpcFields(f);
        // The mirror image of the delivery customer: the parcel starts here, so there is an
        // outPoint and no money object.
        f.Field("outPoint", &W::outPoint)
            .Field("packageIdCanvas", &W::packageIdCanvas)
            .Field("packageText", &W::packageText)
            .Field("packagePoint", &W::packagePoint)
            .Field("getPackageSound", &W::getPackageSound);
    });
}

void RegisterBase() {
    ComponentRegistry::RegisterStruct<PlayerBaseWarehouseLevel>("PlayerBaseWarehouseLevel", [](auto& f) {
        using L = PlayerBaseWarehouseLevel;
        // Four lists, because owning and not owning a level can each switch some objects on and
        // others off. An object meant to change with ownership has to appear in a list for both
        // states.
        f.Field("numberOfPlaces", &L::numberOfPlaces)
            .Field("objectsToActiveOnOwn", &L::objectsToActiveOnOwn)
            .Field("objectsToInactiveOnOwn", &L::objectsToInactiveOnOwn)
            .Field("objectsToActiveOnNotOwn", &L::objectsToActiveOnNotOwn)
            .Field("objectsToInactiveOnNotOwn", &L::objectsToInactiveOnNotOwn);
    });
    ComponentRegistry::Register<PlayerBaseWarehouseLevels>(
        "PlayerBaseWarehouseLevels", [](auto& f) { f.Field("levels", &PlayerBaseWarehouseLevels::levels); });
    ComponentRegistry::Register<PlayerBase>("PlayerBase", [](auto& f) {
        using B = PlayerBase;
        // Links the base to its markers, its separate triggers for player and car, the parcel
        // rack, the warehouse levels and the two truck sequences.
        f.Field("gameMinimapItem", &B::gameMinimapItem)
            .Field("minimapItem", &B::minimapItem)
            .Field("triggerPlayer", &B::triggerPlayer)
            .Field("triggerDeliveryCar", &B::triggerDeliveryCar)
            .Field("collidersToSwitchOnPlayerEnterOrExitBase", &B::collidersToSwitchOnPlayerEnterOrExitBase)
            .Field("packagesPlacesContainer", &B::packagesPlacesContainer)
            .Field("warehouseLevels", &B::warehouseLevels)
            .Field("warehouseTrigger", &B::warehouseTrigger)
            .Field("playerBaseLeaveTruckSequence", &B::playerBaseLeaveTruckSequence)
            .Field("playerBaseEnterTruckSequence", &B::playerBaseEnterTruckSequence);
    });
    // Not to be confused with PackageSpawner, registered with the parcels: that one has a
    // spawnSphere and serves PackagesManager, while this one has its own amount, area and
    // templates.
    ComponentRegistry::Register<PackagesSpawner>("PackagesSpawner", [](auto& f) {
        f.Field("packagesAmount", &PackagesSpawner::packagesAmount)
            .Field("spawnArea", &PackagesSpawner::spawnArea)
            .Field("packageTemplates", &PackagesSpawner::packageTemplates);
    });
}

void RegisterCity() {
    ComponentRegistry::Register<GameMinimapItem>("GameMinimapItem", [](auto& f) {
        using G = GameMinimapItem;
        // Size and colour are members of the engine's MinimapItem base, so they are named through
        // it; the other member pointers here use the game's class.
        f.Field("type", &G::type)
            .Field("size", &Engine::Minimap::MinimapItem::size)
            .Field("defaultMinimapItemSize", &G::defaultMinimapItemSize)
            .Field("onFullscreenMinimapItemSize", &G::onFullscreenMinimapItemSize)
            .Field("minimapItemIsClickable", &G::minimapItemIsClickable)
            .Field("changeFollowRotationOnFullscreenMap", &G::changeFollowRotationOnFullscreenMap)
            .Field("color", &Engine::Minimap::MinimapItem::color)
            // A picture's resource name ("Sprites/Icons/PlayerMarker"); a marker without one is not drawn.
            .Custom("sprite", [](G& item, const Engine::SceneValue& value, Engine::FieldReader& reader) {
                // The sprite needs code because the data holds a name while the item wants a
                // loaded picture. If the value cannot be read, the item keeps the sprite it has;
                // an empty name clears it.
                std::string name;
                if (Engine::SceneFields::ReadValue(value, name, reader))
                    item.SetSprite(name.empty() ? nullptr : Engine::Render::Sprite::Load(name));
            });
    });
    // Has no keys, yet must be registered so that a scene can contain the object CityManager's
    // trafficSystem refers to.
    ComponentRegistry::Register<Engine::Minimap::TrafficSystem>("TrafficSystem");
    ComponentRegistry::Register<CantShowNpcInfo>("CantShowNpcInfo",
                                                 [](auto& f) { f.Field("label", &CantShowNpcInfo::label); });
    // Customers are registered from within the city group, so the entry function does not list
    // them separately.
    RegisterCustomers();
    ComponentRegistry::Register<NpcCityPoint>("NpcCityPoint", [](auto& f) {
        using P = NpcCityPoint;
        // A point has separate triggers for the player and the delivery car, so arrival on foot
        // and by car can be told apart.
        f.Field("id", &P::id)
            .Field("leavePoint", &P::leavePoint)
            .Field("triggerPlayer", &P::triggerPlayer)
            .Field("triggerDeliveryCar", &P::triggerDeliveryCar)
            .Field("gameMinimapItem", &P::gameMinimapItem)
            .Field("cantShowNpcInfo", &P::cantShowNpcInfo);
    });
    ComponentRegistry::Register<CityManager>("CityManager", [](auto& f) {
        // Offers both a container object and an explicit list of points as scene settings.
        f.Field("trafficSystem", &CityManager::trafficSystem)
            .Field("npcPointsContainer", &CityManager::npcPointsContainer)
            .Field("npcPoints", &CityManager::npcPoints);
    });
    // Ties one id to two templates, one for each role in which a customer can appear. It is a
    // plain struct because it is an entry within NpcManager's data.
    ComponentRegistry::RegisterStruct<NpcData>("NpcData", [](auto& f) {
        f.Field("id", &NpcData::id)
            .Field("waitForDeliveryTemplate", &NpcData::waitForDeliveryTemplate)
            .Field("waitForPickupTemplate", &NpcData::waitForPickupTemplate);
    });
    ComponentRegistry::Register<NpcManager>("NpcManager", [](auto& f) {
        // The two tutorial thresholds are separate, so delivery and pick-up customers can be
        // introduced at different steps.
        f.Field("npcData", &NpcManager::npcData)
            .Field("timeBetweenNpcShow", &NpcManager::timeBetweenNpcShow)
            .Field("minTutorialStepToShowDeliveryNpc", &NpcManager::minTutorialStepToShowDeliveryNpc)
            .Field("minTutorialStepToShowPickupNpc", &NpcManager::minTutorialStepToShowPickupNpc);
    });
    ComponentRegistry::Register<WaitForPlayerOrDeliveryCarPoint>("WaitForPlayerOrDeliveryCarPoint", [](auto& f) {
        using W = WaitForPlayerOrDeliveryCarPoint;
        // Carries the same pair of triggers and the same marker key as NpcCityPoint, with an item
        // type in place of the id and customer links.
        f.Field("itemType", &W::itemType)
            .Field("triggerPlayer", &W::triggerPlayer)
            .Field("triggerDeliveryCar", &W::triggerDeliveryCar)
            .Field("gameMinimapItem", &W::gameMinimapItem);
    });
}

}  // namespace

// The one function here visible outside; the helpers sit in an unnamed namespace and take effect
// only through it.
void RegisterParcelSceneTypes() {
    // The enums come before the groups because fields described there hold their values. The texts
    // are the spellings used in scene data: a new enumerator needs its own pair here, or scenes
    // have no name for it.
    ComponentRegistry::RegisterEnum<PackageSize>(
        "PackageSize", {{"Small", PackageSize::Small}, {"Medium", PackageSize::Medium}, {"Big", PackageSize::Big}});
    // The names by which a storage's restrictedPackagesType picks the kind of parcel it accepts.
    ComponentRegistry::RegisterEnum<DeliveryOrderType>(
        "DeliveryOrderType",
        {{"DeliveryToCity", DeliveryOrderType::DeliveryToCity}, {"PickupFromCity", DeliveryOrderType::PickupFromCity}});
    ComponentRegistry::RegisterEnum<DayType>("DayType", {{"Monday", DayType::Monday},
                                                         {"Tuesday", DayType::Tuesday},
                                                         {"Wednesday", DayType::Wednesday},
                                                         {"Thursday", DayType::Thursday},
                                                         {"Friday", DayType::Friday},
                                                         {"Saturday", DayType::Saturday},
                                                         {"Sunday", DayType::Sunday}});
    ComponentRegistry::RegisterEnum<ContractCurrency>(
        "ContractCurrency", {{"Money", ContractCurrency::Money}, {"Premium", ContractCurrency::Premium}});
    // None is registered as well, so a scene can state explicitly that a marker has no type.
    ComponentRegistry::RegisterEnum<GameMinimapItemTypes>("GameMinimapItemTypes",
                                                          {{"None", GameMinimapItemTypes::None},
                                                           {"Player", GameMinimapItemTypes::Player},
                                                           {"Delivery", GameMinimapItemTypes::Delivery},
                                                           {"Pickup", GameMinimapItemTypes::Pickup},
                                                           {"Home", GameMinimapItemTypes::Home},
                                                           {"GasStation", GameMinimapItemTypes::GasStation},
                                                           {"Upgrade", GameMinimapItemTypes::Upgrade}});
    // A new group of types needs a call here; a description that is written but not called leaves
    // its names unknown to the registry.
    RegisterContracts();
    RegisterParcels();
    RegisterCity();
    RegisterBase();
}

}  // namespace Tollmere
