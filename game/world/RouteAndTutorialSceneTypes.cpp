/*
 * Ties names to C++ members in the component registry for the minimap manager, the fullscreen
 * map's visibility listener, the tutorial manager and a localized text struct. Data members go in
 * as fields and methods as operations, through one chained call per type.
 */
#include "game/world/SceneTypes.h"
#include "game/world/FullscreenMinimapVisibilityListener.h"
#include "game/world/MinimapManager.h"
#include "game/world/TutorialManager.h"
#include "game/world/TutorialObjectiveFields.h"
#include "platform/minimap/SceneTypes.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

void RegisterRouteAndTutorialSceneTypes() {
    using Engine::ComponentRegistry;
    namespace Minimap = Engine::Minimap;
    Minimap::RegisterSceneTypes();
    // The compiler checks the member pointers but not the strings beside them. Renaming a member
    // forces an edit of the pointer, while data that uses the old string keeps matching only if
    // the string stays as it is.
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
    ComponentRegistry::Register<FullscreenMinimapVisibilityListener>("FullscreenMinimapVisibilityListener", [](auto& f) {
        f.Field("onVisible", &FullscreenMinimapVisibilityListener::onVisible)
            .Field("onNotVisible", &FullscreenMinimapVisibilityListener::onNotVisible);
    });
    // Registered as a struct because it is a value held inside other objects, not a component of
    // its own.
    ComponentRegistry::RegisterStruct<LocalizedTextReference>("LocalizedTextReference", [](auto& f) {
        f.Field("table", &LocalizedTextReference::table)
            .Field("entry", &LocalizedTextReference::entry)
            .Field("entryId", &LocalizedTextReference::entryId);
    });
    // The two arrow templates are the fields bound here. The objectives are not among them: in the
    // tests the manager finds them on the child objects of its own object.
    ComponentRegistry::Register<TutorialManager>("TutorialManager", [](auto& f) {
        f.Field("worldTutorialArrowTemplate", &TutorialManager::worldTutorialArrowTemplate)
            .Field("uiTutorialArrowTemplate", &TutorialManager::uiTutorialArrowTemplate);
    });
}

}  // namespace Tollmere
