/*
 * Hands the scene's start over to GameTuning and keeps no state.
 */
#include "game/core/GameTuningLoader.h"

#include "game/core/GameTuning.h"

namespace Tollmere {

void GameTuningLoader::Start() { GameTuning::ApplyToScene(); }

}  // namespace Tollmere
