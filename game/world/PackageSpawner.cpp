/*
 * Draws among the spawn points that still resolve, so empty references cannot be chosen; with none
 * left it returns its own transform.
 */
#include "game/world/PackageSpawner.h"

#include "game/core/MyExtensions.h"

namespace Tollmere {

Engine::Transform& PackageSpawner::GetRandomSpawnPoint() {
    std::vector<Engine::Transform*> points;
    for (auto& point : spawnPoints)
        if (auto* t = point.get()) points.push_back(t);
    Engine::Transform* chosen = MyExtensions::PickUpRandom(points);
    return chosen ? *chosen : transform();
}

}  // namespace Tollmere
