#pragma once

#include "platform/physics/RaycastHit.h"

#include <limits>
#include <vector>

namespace Engine {

class Collider;

enum class QueryTriggerInteraction { Collide, Ignore };

// The physics world: one per process, stepped once per fixed step of the frame loop (after the
// objects' FixedUpdate) by Time::fixedDeltaTime(), so the time scale paces it and a time scale of 0
// stops it. Queries see the current transforms, also of objects moved since the last step.
// A ray that starts inside a shape does not hit that shape.
class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Default (0, -9.81, 0).
    static Vector3 gravity();
    static void SetGravity(const Vector3& value);

    // Nearest hit along the ray; a zero direction or a distance that is not positive hits nothing.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // Every collider along the ray, nearest first (equal distances in the order found).
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    // Colliders touching or inside the sphere / the axis-aligned box (centre and half sizes), each once.
    // The pointers are for the length of the caller's work in this frame.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             int layerMask = AllLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    // The layer-collision matrix: colliders on two ignored layers neither collide nor report triggers.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // One step of `seconds`: the world takes the transforms, simulates, moves the dynamic bodies'
    // transforms and reports triggers and collisions. The frame loop calls it; tools may too.
    static void Simulate(float seconds);

    // Back to an empty world with default settings and layer names; the test host calls it after
    // destroying every object.
    static void ResetForTests();
};

}  // namespace Engine
