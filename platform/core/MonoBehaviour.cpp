/*
 * Starts a routine for a behaviour, or logs an error and returns an empty handle while its object
 * is inactive in the hierarchy.
 */
#include "platform/core/MonoBehaviour.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"

namespace Engine {

RoutineHandle MonoBehaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy()) {
        Debug::LogError("Routine couldn't be started because the game object '" + gameObject().name() + "' is inactive!", this);
        return {};
    }
    return routines_.Start(std::move(routine));
}

}  // namespace Engine
