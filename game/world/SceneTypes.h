#pragma once

namespace Tollmere {

// Makes the world's components, assets and the physics, input and sound types they use available to
// scene and template files, and names the world's collision layers.
void RegisterGameWorldSceneTypes();
// The parcels, their places, the contracts and the city's customer spots (part of the above).
void RegisterParcelSceneTypes();
// The minimap's routes and the tutorial (part of the above).
void RegisterRouteAndTutorialSceneTypes();
// The delivery trucks, their manager and the base's truck cinematics (part of the above).
void RegisterTruckSceneTypes();
// The vehicles, the gas station, fast travel, reset points and the lighting (part of the above).
void RegisterVehicleSceneTypes();

}  // namespace Tollmere
