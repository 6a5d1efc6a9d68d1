#pragma once

namespace Engine {

// Makes the colliders, the rigid body and the character controller available to scene files.
void RegisterPhysicsSceneTypes();

}  // namespace Engine
