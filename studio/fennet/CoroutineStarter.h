#pragma once

#include "platform/core/SceneBehaviour.h"

namespace Fennet::Utils {

// Runs engine-driven routines for code that has no component of its own.
class CoroutineStarter : public Engine::SceneBehaviour {
public:
    Engine::RoutineHandle Run(Engine::Routine routine) { return StartRoutine(std::move(routine)); }
    void StopAll() { StopAllRoutines(); }
};

}  // namespace Fennet::Utils
