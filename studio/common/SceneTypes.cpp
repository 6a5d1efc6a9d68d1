/*
 * Registers the handler component and the LogTypes values under fixed text names; renaming a
 * string here breaks lookups that use the old name.
 */
#include "studio/common/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/common/InitializationHandler.h"
#include "studio/common/Logger.h"

namespace VorlGames::Common {

void RegisterSceneTypes() {
    Engine::ComponentRegistry::Register<VorlMisc::Initialization::InitializationHandler>("InitializationHandler");
    Engine::ComponentRegistry::RegisterEnum<LogTypes>(
        "LogTypes", {{"None", LogTypes::None}, {"Editor", LogTypes::Editor}, {"Build", LogTypes::Build}});
}

}  // namespace VorlGames::Common
