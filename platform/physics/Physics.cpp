/*
 * Forwards the static physics calls to the one process-wide PhysicsWorld and keeps no state of its
 * own. What it adds is argument screening: layer numbers outside 0 to 31 and overlap sizes that
 * are negative or not numbers stop here. The ray calls share one world method, whose last argument
 * asks for the nearest hit or for all of them. The overlap calls build a Bullet shape on the
 * stack, which lives just for that query.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Debug.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {
namespace {

detail::PhysicsWorld& World() { return detail::PhysicsWorld::Get(); }

// SetIgnore shifts by the layer number and indexes an array with it, so a value such as 32 must be
// stopped before it gets there.
bool ValidLayer(int layer, const char* what) {
    if (layer >= 0 && layer <= 31) return true;
    Debug::LogError(std::string(what) + ": layer " + std::to_string(layer) + " is not 0 to 31");
    return false;
}

}  // namespace

Vector3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(const Vector3& value) { World().SetGravity(value); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    auto hits = World().Raycast(origin, direction, maxDistance, layerMask, triggers, true);
    if (hits.empty()) return false;
    // On a miss the caller's `hit` keeps its old contents.
    hit = std::move(hits.front());
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return !World().Raycast(origin, direction, maxDistance, layerMask, triggers, true).empty();
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, maxDistance, layerMask, triggers, false);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    // Negating >= also refuses a NaN radius, which `radius < 0` would let through.
    if (!(radius >= 0.0f)) return {};
    btSphereShape sphere(std::max(radius, 1e-5f));
    return World().Overlap(sphere, center, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, int layerMask,
                                           QueryTriggerInteraction triggers) {
    // Negative half sizes count by their magnitude, so the next check refuses just NaN.
    Vector3 h(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    if (!(h.x >= 0.0f && h.y >= 0.0f && h.z >= 0.0f)) return {};
    h = Vector3::Max(h, Vector3(1e-5f, 1e-5f, 1e-5f));
    btBoxShape box(detail::ToBt(h));
    // The margin lies inside the box, so a thin box needs a small one: half sizes (1, 1, 0.01)
    // give 0.002.
    box.setMargin(std::min({0.01f, h.x * 0.2f, h.y * 0.2f, h.z * 0.2f}));
    return World().Overlap(box, center, layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1, "Physics::IgnoreLayerCollision") || !ValidLayer(layer2, "Physics::IgnoreLayerCollision"))
        return;
    World().SetIgnore(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!ValidLayer(layer1, "Physics::GetIgnoreLayerCollision") ||
        !ValidLayer(layer2, "Physics::GetIgnoreLayerCollision"))
        return false;
    return World().Ignored(layer1, layer2);
}

void Physics::Simulate(float seconds) { World().Step(seconds); }

void Physics::ResetForTests() { World().Reset(); }

}  // namespace Engine
