#pragma once

#include "platform/core/Behaviour.h"
#include "platform/minimap/RoadGraph.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Minimap {

// The scene's roads for route finding: holds a road graph, set in code or loaded from the resources.
class RoadNetwork : public Behaviour {
public:
    const std::shared_ptr<RoadGraph>& graph() const { return graph_; }
    void SetGraph(std::shared_ptr<RoadGraph> graph) { graph_ = std::move(graph); }
    // False (and the graph unchanged) when the resource is missing or malformed; the loader logs why.
    bool LoadFromResources(std::string_view name);

private:
    std::shared_ptr<RoadGraph> graph_;
};

}  // namespace Engine::Minimap
