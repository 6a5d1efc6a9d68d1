#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/physics/SphereCollider.h"

#include <string_view>

namespace Tollmere {

class Package;

// Where new and displaced parcels appear in the base: anywhere inside a sphere around this object,
// upright. The sphere's collider only gives the radius; it may stay switched off.
class PackageSpawner : public Engine::SceneBehaviour {
public:
    // Scene setting.
    Engine::Ref<Engine::SphereCollider> spawnSphere;

    // A new parcel from the template, placed by GetRandomPositionInside; none (logged) when the
    // template gives no parcel.
    Package* SpawnPackage(std::string_view templateName);
    // An upright parcel from the template at a point; none (logged) when the template gives none.
    static Package* InstantiatePackage(std::string_view templateName, const Engine::Vector3& position);
    // Uniform over the ball; the spawner's own position when no sphere is set.
    Engine::Vector3 GetRandomPositionInside();
};

}  // namespace Tollmere
