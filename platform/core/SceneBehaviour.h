#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"

namespace Engine {

// Base of game and SDK scene components: a Behaviour that can run routines.
// Routines stop when the object goes inactive in the hierarchy or the behaviour is destroyed;
// switching only `enabled` off leaves them running, as the engine the game was made for does.
class SceneBehaviour : public Behaviour {
public:
    // Refused with an error line while the object is inactive in the hierarchy.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle) { routines_.Stop(handle); }
    void StopAllRoutines() { routines_.StopAll(); }

protected:
    SceneBehaviour() : routines_(this) {}

private:
    void StopRoutinesForLifecycle() override { routines_.StopAll(); }

    RoutineHost routines_;
};

}  // namespace Engine
