#pragma once

#include "platform/core/Vector3.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine::Minimap {

// A route in world space: the points in driving order (the start placement, where it joins the
// roads, the crossings passed, where it leaves them, the destination) and its length, the sum of
// the straight segments between those points.
struct Route {
    std::vector<Vector3> points;
    float length = 0.0f;
};

// Roads as a graph of crossings (nodes at world positions) joined by straight road segments, two-way
// unless marked one-way (then only from `from` to `to`). Authored in data:
//
//   { "nodes": [ { "id": "a", "position": [0, 0, 0] }, { "id": "b", "position": [100, 0, 0] } ],
//     "edges": [ { "from": "a", "to": "b" }, { "from": "b", "to": "c", "oneWay": true } ] }
class RoadGraph {
public:
    // Null, with an error line naming `source`, for a definition that does not hold together.
    static std::unique_ptr<RoadGraph> FromJson(std::string_view json, std::string_view source = "road graph");
    static std::unique_ptr<RoadGraph> LoadFromResources(std::string_view name);

    // False for an id already used.
    bool AddNode(std::string id, const Vector3& position);
    // False for an unknown node or a road from a node to itself.
    bool AddEdge(std::string_view from, std::string_view to, bool oneWay = false);

    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    int edgeCount() const { return static_cast<int>(edges_.size()); }
    std::optional<Vector3> NodePosition(std::string_view id) const;
    // Every road by the ids of its two ends, in the order they were added.
    std::vector<std::pair<std::string, std::string>> Roads() const;

    // The shortest drive between two placements (A*, straight-line distance as the estimate): each
    // placement joins the nearest point of the nearest road; nothing when no road leads there.
    std::optional<Route> FindRoute(const Vector3& start, const Vector3& destination) const;

private:
    struct Node {
        std::string id;
        Vector3 position;
    };
    struct Edge {
        int from, to;
        bool oneWay;
    };
    struct Snap {
        int edge = -1;
        float t = 0.0f;  // 0 at `from`, 1 at `to`
        Vector3 point;
    };
    Snap Nearest(const Vector3& p) const;

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<std::vector<int>> outgoing_;  // per node: edges it can be left by
    std::unordered_map<std::string, int> index_;
};

}  // namespace Engine::Minimap
