#include "game/world/SceneTypes.h"
#include "game/world/TutorialManager.h"
#include "game/world/TutorialObjectiveFields.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

void RegisterRouteAndTutorialSceneTypes() {
    using Engine::ComponentRegistry;
    ComponentRegistry::RegisterStruct<LocalizedTextReference>("LocalizedTextReference", [](auto& f) {
        f.Field("table", &LocalizedTextReference::table)
            .Field("entry", &LocalizedTextReference::entry)
            .Field("entryId", &LocalizedTextReference::entryId);
    });
    ComponentRegistry::Register<TutorialManager>("TutorialManager", [](auto& f) {
        f.Field("worldTutorialArrowTemplate", &TutorialManager::worldTutorialArrowTemplate)
            .Field("uiTutorialArrowTemplate", &TutorialManager::uiTutorialArrowTemplate);
    });
}

}  // namespace Tollmere
