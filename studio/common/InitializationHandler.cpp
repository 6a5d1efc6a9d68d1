/*
 * Hands the object's synchronous and asynchronous components to their separate registries; it only
 * registers them, and GameInitialization calls them later.
 */
#include "studio/common/InitializationHandler.h"

#include "studio/common/GameInitialization.h"

namespace VorlGames::VorlMisc::Initialization {

void InitializationHandler::Awake() {
    GameInitialization::RegisterInitializables(GetComponents<IInitializable>());
    GameInitialization::RegisterAsyncInitializables(GetComponents<IInitializableAsync>());
}

}  // namespace VorlGames::VorlMisc::Initialization
