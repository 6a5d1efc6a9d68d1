/*
 * Loads a road graph by resource name and replaces the held one only on success.
 */
#include "platform/minimap/RoadNetwork.h"

namespace Engine::Minimap {

bool RoadNetwork::LoadFromResources(std::string_view name) {
    auto graph = RoadGraph::LoadFromResources(name);
    if (!graph) return false;
    graph_ = std::move(graph);
    return true;
}

}  // namespace Engine::Minimap
