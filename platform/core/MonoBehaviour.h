#pragma once

#include "platform/core/Behaviour.h"

namespace Engine {

// Base of game and SDK scene components: a Behaviour that can run routines.
class MonoBehaviour : public Behaviour {
protected:
    MonoBehaviour() = default;

    // ---- Routine host --------------------------------------------------------------------------
    // Wiring point for Engine::RoutineHost: hold one here and forward StartRoutine / StopRoutine /
    // StopAllRoutines to it. The engine calls StopRoutinesForLifecycle() when the object goes inactive
    // in the hierarchy and when this behaviour is destroyed (not when only `enabled` goes false);
    // it must stop every routine of the host.
    // --------------------------------------------------------------------------------------------

private:
    void StopRoutinesForLifecycle() override {}
};

}  // namespace Engine
