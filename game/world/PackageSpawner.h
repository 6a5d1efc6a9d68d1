#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Transform.h"

#include <vector>

namespace Tollmere {

// Where new and displaced parcels appear in the base.
class PackageSpawner : public Engine::SceneBehaviour {
public:
    // Scene setting.
    std::vector<Engine::Ref<Engine::Transform>> spawnPoints;

    // A random point; this object's own when none is set.
    Engine::Transform& GetRandomSpawnPoint();
};

}  // namespace Tollmere
