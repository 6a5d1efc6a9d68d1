#pragma once

namespace Tollmere {

// Names the game core's components, their data structs and enums for the data scenes. Call once at
// start-up, before a scene is loaded. Asset fields (currency types, audio categories, the vehicle
// mixer) are not scene fields: GameTuning and the audio set-up give them.
void RegisterGameCoreSceneTypes();

}  // namespace Tollmere
