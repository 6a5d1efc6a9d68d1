/*
 * Makes parcels from named templates, either at a given point or at a random point of the spawn
 * sphere, and hands back null when no parcel results.
 */
#include "game/world/parcels/PackageSpawner.h"

#include "game/world/parcels/Package.h"
#include "platform/core/Debug.h"
#include "platform/core/Random.h"
#include "platform/scene/Templates.h"

#include <string>

namespace Tollmere {

Package* PackageSpawner::SpawnPackage(std::string_view templateName) {
    return InstantiatePackage(templateName, GetRandomPositionInside());
}

Package* PackageSpawner::InstantiatePackage(std::string_view templateName, const Engine::Vector3& position) {
    Engine::SceneObject* object =
        Engine::Templates::Instantiate(templateName, position, Engine::Quaternion::identity());
    Package* package = object ? object->GetComponent<Package>() : nullptr;
    // Covers both failures: no object at all, or an object without a Package component. The latter
    // is destroyed, so a wrong template leaves no stray object in the scene.
    if (!package) {
        Engine::Debug::LogError("PackageSpawner: the template '" + std::string(templateName) + "' gives no parcel");
        if (object) Engine::Object::Destroy(object);
    }
    return package;
}

Engine::Vector3 PackageSpawner::GetRandomPositionInside() {
    const Engine::Vector3 centre = transform().position();
    const Engine::SphereCollider* sphere = spawnSphere.get();
    if (!sphere) return centre;
    const Engine::RandomPoint3 unit = Engine::Random::insideUnitSphere();
    // The unit-ball point is scaled by the radius: with radius 4, (0.5, 0, 0) lands 2 units from
    // the centre.
    return centre + Engine::Vector3(unit.x, unit.y, unit.z) * sphere->radius();
}

}  // namespace Tollmere
