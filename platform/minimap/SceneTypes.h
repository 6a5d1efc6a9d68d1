#pragma once

namespace Engine::Minimap {

// Makes the map items, the map renderer and camera, the route objects and the road network available
// to scene files by their type names. A road network's "graph" names the resource it loads.
void RegisterSceneTypes();

}  // namespace Engine::Minimap
