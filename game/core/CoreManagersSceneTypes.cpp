/*
 * Tells the component registry the text names of the core managers, of their settings, and of the
 * enums and structs those settings use. A registration ties a name to a C++ type, and a field ties
 * a name to a member pointer, so a value known by name can be matched to its member. The data
 * types are registered first, then the components; no manager is created here. The compiler checks
 * the types and member pointers but not the strings, so a misspelt name still builds.
 */
#include "game/core/CoreManagersSceneTypes.h"

#include "game/core/AchievementsManager.h"
#include "game/core/CameraManager.h"
#include "game/core/DevCenter.h"
#include "game/core/DevHelper.h"
#include "game/core/DevicePerformanceBenchmark.h"
#include "game/core/FPSDisplay.h"
#include "game/core/GameAudioManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/GameTuningLoader.h"
#include "game/core/GameplaySetting.h"
#include "game/core/GraphicManager.h"
#include "game/core/LevelManager.h"
#include "game/core/Rotate.h"
#include "game/core/ScreenAspectScaler.h"
#include "game/core/SettingsManager.h"
#include "game/core/TargetFrameRate.h"
#include "game/core/UpdateCameraLookDistance.h"
#include "platform/scene/ComponentRegistry.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/SceneTypes.h"

namespace Tollmere {

// Covers the game's own enum and structs without any component. It is a separate function, so
// these types can be registered alone; RegisterCoreManagersSceneTypes calls it itself, and its
// callers need no extra call.
void RegisterCoreDataTypes() {
    using Engine::ComponentRegistry;
    // The names are spelled out because C++ enumerators carry no text at run time. A new
    // TimeOfDayType value has no name in the registry until it gets a pair here.
    ComponentRegistry::RegisterEnum<TimeOfDayType>("TimeOfDayType", {{"Morning", TimeOfDayType::Morning},
                                                                     {"Noon", TimeOfDayType::Noon},
                                                                     {"Afternoon", TimeOfDayType::Afternoon},
                                                                     {"Night", TimeOfDayType::Night}});
    ComponentRegistry::RegisterStruct<TimeOfDayData>("TimeOfDayData", [](auto& f) {
        // TimeOfDayType is both the enum's name and the name of a member of TimeOfDayData; the
        // qualified form picks the member.
        f.Field("TimeOfDayType", &TimeOfDayData::TimeOfDayType)
            .Field("NormalizedStartTime", &TimeOfDayData::NormalizedStartTime);
    });
    // The struct is nested in GameplaySetting but registered under its bare name, without the
    // outer class. The same holds for MoneyValues and PremiumValues, so another struct with one of
    // these short names would share its text name.
    ComponentRegistry::RegisterStruct<GameplaySetting::ExpValues>("ExpValues", [](auto& f) {
        using E = GameplaySetting::ExpValues;
        f.Field("ExpForDeliveryToCity", &E::ExpForDeliveryToCity)
            .Field("ExpForPickupPackageFromCity", &E::ExpForPickupPackageFromCity)
            .Field("ExpForScanPackage", &E::ExpForScanPackage)
            .Field("ExpForShipmentTruckEmpty", &E::ExpForShipmentTruckEmpty)
            .Field("ExpForShipmentTruck", &E::ExpForShipmentTruck);
    });
    // A struct with a single field is still registered as a struct, which keeps the money value
    // one level down, inside its group, like the experience and premium values.
    ComponentRegistry::RegisterStruct<GameplaySetting::MoneyValues>("MoneyValues", [](auto& f) {
        f.Field("MoneyMaxRepairVehicle", &GameplaySetting::MoneyValues::MoneyMaxRepairVehicle);
    });
    ComponentRegistry::RegisterStruct<GameplaySetting::PremiumValues>("PremiumValues", [](auto& f) {
        using P = GameplaySetting::PremiumValues;
        // These strings repeat the member names in full. Renaming a member in C++ forces a change
        // to the pointer on the right, while the string on the left can stay and keep the outside
        // name stable.
        f.Field("PremiumCostForDeliveryTruckUnloadAutomatically", &P::PremiumCostForDeliveryTruckUnloadAutomatically)
            .Field("PremiumCostForDeliveryCarResetPosition", &P::PremiumCostForDeliveryCarResetPosition)
            .Field("PremiumCostForBuyFuelEmergency", &P::PremiumCostForBuyFuelEmergency)
            .Field("PremiumCostForAutoGPS", &P::PremiumCostForAutoGPS)
            .Field("PremiumCostForBuyAutoVehicleRepairEmergency", &P::PremiumCostForBuyAutoVehicleRepairEmergency)
            .Field("PremiumCostForSummonDeliveryTruck", &P::PremiumCostForSummonDeliveryTruck);
    });
}

// The single call that registers the data types and the components of this group. A new manager
// with settings needs its entry here, and a new struct or enum used by those settings needs one as
// well.
void RegisterCoreManagersSceneTypes() {
    using Engine::ComponentRegistry;
    using VorlGames::VorlMisc::Rotate;
    using VorlGames::VorlMisc::ScreenAspectScaler;
    using VorlGames::VorlMisc::TargetFrameRate;

    // Runs before the component registrations, so the names for the time-of-day data and the three
    // value groups are in place ahead of GameTimeManager and GameplaySetting, which have fields
    // for them.
    RegisterCoreDataTypes();
    // This enum belongs to the engine and is not part of RegisterCoreDataTypes, so calling only
    // that function leaves World and Self unregistered.
    ComponentRegistry::RegisterEnum<Engine::Space>("Space",
                                                   {{"World", Engine::Space::World}, {"Self", Engine::Space::Self}});
    ComponentRegistry::Register<GameTimeManager>("GameTimeManager", [](auto& f) {
        // The leading underscores are part of the registered names, while timeOfDayDatas has none;
        // the text has to match in both forms.
        f.Field("_dayStartTime", &GameTimeManager::_dayStartTime)
            .Field("_dayEndTime", &GameTimeManager::_dayEndTime)
            .Field("_timeMultiplier", &GameTimeManager::_timeMultiplier)
            .Field("timeOfDayDatas", &GameTimeManager::timeOfDayDatas);
    });
    ComponentRegistry::Register<LevelManager>("LevelManager", [](auto& f) {
        f.Field("baseXP", &LevelManager::baseXP).Field("xpIncrement", &LevelManager::xpIncrement);
    });
    ComponentRegistry::Register<AchievementsManager>("AchievementsManager", [](auto& f) {
        // The text name starts with a capital and the member does not. InitializeOrder in C++ is
        // the method that returns this member, so the pointer has to name initializeOrder.
        f.Field("InitializeOrder", &AchievementsManager::initializeOrder)
            .Field("deliveryCountRequirements", &AchievementsManager::deliveryCountRequirements)
            .Field("gettingRichCountRequirements", &AchievementsManager::gettingRichCountRequirements)
            .Field("stockingCountRequirements", &AchievementsManager::stockingCountRequirements);
    });
    // Only the groups are named here; the values inside them come from the struct registrations.
    // ExpForScanPackage, for example, is reached through Exp and then through the fields of
    // ExpValues.
    ComponentRegistry::Register<GameplaySetting>("GameplaySetting", [](auto& f) {
        f.Field("Exp", &GameplaySetting::Exp)
            .Field("Money", &GameplaySetting::Money)
            .Field("Premium", &GameplaySetting::Premium);
    });
    // Registered by name alone, with no field list, so no setting of this component is exposed
    // through the registry. DevCenter and GameTuningLoader are registered the same way.
    ComponentRegistry::Register<VorlGames::VorlGameResources::GameCurrencyManager>("GameCurrencyManager");
    ComponentRegistry::Register<GameCurrencies>(
        "GameCurrencies", [](auto& f) { f.Field("InitializeOrder", &GameCurrencies::initializeOrder); });
    // The plain settings go through Field, but the two audio categories use Custom with a handler
    // built by CategoryField. That handler takes two members: the category itself and
    // audioCategoryAssets, which music and sound both share, so a change to that member concerns
    // both.
    ComponentRegistry::Register<SettingsManager>("SettingsManager", [](auto& f) {
        f.Field("devicePerformanceBenchmark", &SettingsManager::devicePerformanceBenchmark)
            .Field("defaultMusicState", &SettingsManager::defaultMusicState)
            .Field("defaultSoundState", &SettingsManager::defaultSoundState)
            .Field("defaultLowGraphicState", &SettingsManager::defaultLowGraphicState)
            .Field("defaultRotationSensitivityState", &SettingsManager::defaultRotationSensitivityState)
            .Field("minRotationSensitivityState", &SettingsManager::minRotationSensitivityState)
            .Field("maxRotationSensitivityState", &SettingsManager::maxRotationSensitivityState)
            .Custom("musicAudioCategory", VorlGames::VorlAudio::CategoryField(&SettingsManager::musicAudioCategory,
                                                                              &SettingsManager::audioCategoryAssets))
            .Custom("soundAudioCategory", VorlGames::VorlAudio::CategoryField(&SettingsManager::soundAudioCategory,
                                                                              &SettingsManager::audioCategoryAssets));
    });
    ComponentRegistry::Register<GraphicManager>("GraphicManager", [](auto& f) {
        f.Field("defaultCameraLookDistance", &GraphicManager::defaultCameraLookDistance)
            .Field("lowGraphicCameraLookDistance", &GraphicManager::lowGraphicCameraLookDistance);
    });
    ComponentRegistry::Register<UpdateCameraLookDistance>(
        "UpdateCameraLookDistance", [](auto& f) { f.Field("camera", &UpdateCameraLookDistance::camera); });
    ComponentRegistry::Register<DevicePerformanceBenchmark>("DevicePerformanceBenchmark", [](auto& f) {
        f.Field("_startInAwake", &DevicePerformanceBenchmark::_startInAwake)
            .Field("_isEnabled", &DevicePerformanceBenchmark::_isEnabled)
            .Field("_startDelay", &DevicePerformanceBenchmark::_startDelay)
            .Field("_benchmarkDurationInSeconds", &DevicePerformanceBenchmark::_benchmarkDurationInSeconds);
    });
    ComponentRegistry::Register<GameAudioManager>("GameAudioManager", [](auto& f) {
        f.Field("defaultMusic", &GameAudioManager::defaultMusic).Field("vehicleMusic", &GameAudioManager::vehicleMusic);
    });
    // MainCamera is the text name, but in C++ it is the accessor method; the pointer must name the
    // data member mainCamera, which SetActiveMainCamera also reads.
    ComponentRegistry::Register<CameraManager>("CameraManager",
                                               [](auto& f) { f.Field("MainCamera", &CameraManager::mainCamera); });
    ComponentRegistry::Register<DevCenter>("DevCenter");
    ComponentRegistry::Register<GameTuningLoader>("GameTuningLoader");
    ComponentRegistry::Register<DevHelper>("DevHelper",
                                           [](auto& f) { f.Field("objectsToHide", &DevHelper::objectsToHide); });
    ComponentRegistry::Register<FPSDisplay>("FPSDisplay", [](auto& f) {
        f.Field("updateColor", &FPSDisplay::updateColor)
            .Field("allowDrag", &FPSDisplay::allowDrag)
            .Field("frequency", &FPSDisplay::frequency)
            .Field("nbDecimal", &FPSDisplay::nbDecimal);
    });
    // The type lives in another namespace, brought in by the using declaration above, and the
    // registered name leaves the namespace out. Rotate and TargetFrameRate follow the same
    // pattern.
    ComponentRegistry::Register<ScreenAspectScaler>("ScreenAspectScaler", [](auto& f) {
        f.Field("updateScaleInUpdate", &ScreenAspectScaler::updateScaleInUpdate)
            .Field("referenceScreenSize", &ScreenAspectScaler::referenceScreenSize)
            .Field("referenceScale", &ScreenAspectScaler::referenceScale)
            .Field("scale", &ScreenAspectScaler::scale);
    });
    // The space field goes with the World and Self names registered at the top of this function.
    ComponentRegistry::Register<Rotate>(
        "Rotate", [](auto& f) { f.Field("directions", &Rotate::directions).Field("space", &Rotate::space); });
    ComponentRegistry::Register<TargetFrameRate>("TargetFrameRate",
                                                 [](auto& f) { f.Field("value", &TargetFrameRate::value); });
}

}  // namespace Tollmere
