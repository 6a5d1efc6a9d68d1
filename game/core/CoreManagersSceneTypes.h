#pragma once

namespace Tollmere {

// Names the clock, progress, settings, helper and developer components with their data structs and
// enums for the data scenes (part of RegisterGameCoreSceneTypes). Asset fields (currency types, audio
// categories, the vehicle mixer) are not scene fields: the tuning assets and the audio set-up give them.
void RegisterCoreManagersSceneTypes();
// The data structs and enums alone, which the tuning assets share with the scenes.
void RegisterCoreDataTypes();

}  // namespace Tollmere
