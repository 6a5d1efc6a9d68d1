#pragma once

#include "platform/core/SceneBehaviour.h"

namespace Fennet::EngineBehaviours {

// A host for the SDK's engine-driven routines on "[FennetCoroutineRunner]".
class FennetCoroutineRunner : public Engine::SceneBehaviour {};

}  // namespace Fennet::EngineBehaviours
