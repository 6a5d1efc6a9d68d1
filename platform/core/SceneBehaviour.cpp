/*
 * Starts a routine on the behaviour's own host only while its object is active in the hierarchy;
 * otherwise logs an error and returns an empty handle.
 */
#include "platform/core/SceneBehaviour.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"

namespace Engine {

RoutineHandle SceneBehaviour::StartRoutine(Routine routine) {
    if (!sceneObject().activeInHierarchy()) {
        Debug::LogError(
            "Routine couldn't be started because the game object '" + sceneObject().name() + "' is inactive!", this);
        return {};
    }
    return routines_.Start(std::move(routine));
}

}  // namespace Engine
