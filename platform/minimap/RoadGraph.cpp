/*
 * Builds a graph of crossings and straight road segments, by hand or from JSON, and finds the
 * shortest drive between two positions on it. Nodes and edges sit in vectors and refer to each
 * other by index, while a map turns text ids into those indices. A route search snaps both
 * positions onto their nearest segments and treats the two snapped points as temporary extra
 * nodes, so the graph itself stays unchanged. Nodes must be added before the edges that name them,
 * which is why the loader reads the node list first.
 */
#include "platform/minimap/RoadGraph.h"

#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

namespace Engine::Minimap {
namespace {
using nlohmann::json;

// A whole number becomes its decimal text, so the ids 7 and "7" name the same node.
std::optional<std::string> IdOf(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return std::nullopt;
}
}  // namespace

bool RoadGraph::AddNode(std::string id, const Vector3& position) {
    if (index_.count(id)) return false;
    // The new node's index is the vector's size before the push. The id is copied here because the
    // next statement moves it away.
    index_.emplace(id, static_cast<int>(nodes_.size()));
    nodes_.push_back({std::move(id), position});
    // Keeps outgoing_ the same length as nodes_, since both are indexed by node.
    outgoing_.emplace_back();
    return true;
}

bool RoadGraph::AddEdge(std::string_view from, std::string_view to, bool oneWay) {
    auto a = index_.find(std::string(from)), b = index_.find(std::string(to));
    // Two roads between the same pair of nodes are accepted as separate edges; only a node joined
    // to itself is refused.
    if (a == index_.end() || b == index_.end() || a->second == b->second) return false;
    int e = static_cast<int>(edges_.size());
    edges_.push_back({a->second, b->second, oneWay});
    outgoing_[static_cast<std::size_t>(a->second)].push_back(e);
    // A two-way edge is listed at both ends under the same index, so whoever walks the list must
    // work out which end is the far one.
    if (!oneWay) outgoing_[static_cast<std::size_t>(b->second)].push_back(e);
    return true;
}

std::optional<Vector3> RoadGraph::NodePosition(std::string_view id) const {
    auto it = index_.find(std::string(id));
    if (it == index_.end()) return std::nullopt;
    return nodes_[static_cast<std::size_t>(it->second)].position;
}

std::vector<std::pair<std::string, std::string>> RoadGraph::Roads() const {
    std::vector<std::pair<std::string, std::string>> roads;
    for (const Edge& edge : edges_)
        roads.emplace_back(nodes_[static_cast<std::size_t>(edge.from)].id,
                           nodes_[static_cast<std::size_t>(edge.to)].id);
    return roads;
}

RoadGraph::Snap RoadGraph::Nearest(const Vector3& p) const {
    Snap best;
    float bestSq = std::numeric_limits<float>::infinity();
    for (std::size_t e = 0; e < edges_.size(); ++e) {
        const Vector3& a = nodes_[static_cast<std::size_t>(edges_[e].from)].position;
        const Vector3& b = nodes_[static_cast<std::size_t>(edges_[e].to)].position;
        Vector3 ab = b - a;
        float len = ab.sqrMagnitude();
        // Projects p onto the segment; len is the squared length. With a = (0,0,0), b = (100,0,0)
        // and p = (30,0,40), the dot product 3000 over 10000 gives t = 0.3 and the point (30,0,0).
        // Clamping keeps positions beyond an end at that crossing, and the test avoids dividing by
        // zero when both nodes share a position.
        float t = len > 0.0f ? std::clamp(Vector3::Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
        Vector3 q = a + ab * t;
        float d = (p - q).sqrMagnitude();
        // The strict comparison lets the earliest added edge win a tie, as happens at a crossing
        // where several roads are equally near.
        if (d < bestSq) {
            bestSq = d;
            best = {static_cast<int>(e), t, q};
        }
    }
    return best;
}

std::optional<Route> RoadGraph::FindRoute(const Vector3& start, const Vector3& destination) const {
    // Without edges the snap would keep edge -1, which must not be used as an index below.
    if (edges_.empty()) return std::nullopt;
    const Snap s = Nearest(start), d = Nearest(destination);
    // S and D take the two indices after the real nodes, so cost and came need n + 2 entries.
    const int n = nodeCount(), S = n, D = n + 1;
    const Edge& es = edges_[static_cast<std::size_t>(s.edge)];
    const Edge& ed = edges_[static_cast<std::size_t>(d.edge)];
    auto pos = [&](int v) -> const Vector3& {
        return v == S ? s.point : v == D ? d.point : nodes_[static_cast<std::size_t>(v)].position;
    };

    // Neighbours with the join and leave points as extra nodes: the start's road can be driven to its
    // far end (and back to its near end when two-way); the destination is reached along its road. A
    // join or leave point at a crossing is that crossing, whichever of its roads it was found on, so
    // every road of the crossing is open there, one-way or not.
    auto neighbours = [&](int v, const std::function<void(int)>& visit) {
        if (v == D) return;
        if (v == S) {
            visit(es.to);
            if (!es.oneWay || s.t <= 0.0f) visit(es.from);
            // Direct travel along a shared road needs the right direction. On a one-way road with
            // s.t = 0.6 and d.t = 0.3, the drive has to leave by the far end and come round to the
            // near one.
            if (s.edge == d.edge && (d.t >= s.t || !es.oneWay)) visit(D);
            return;
        }
        for (int e : outgoing_[static_cast<std::size_t>(v)]) {
            const Edge& edge = edges_[static_cast<std::size_t>(e)];
            visit(edge.from == v ? edge.to : edge.from);
        }
        if (v == ed.from || (v == ed.to && (!ed.oneWay || d.t >= 1.0f))) visit(D);
    };

    std::vector<float> cost(static_cast<std::size_t>(n + 2), std::numeric_limits<float>::infinity());
    std::vector<int> came(static_cast<std::size_t>(n + 2), -1);
    using Entry = std::pair<float, int>;  // estimate, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<std::size_t>(S)] = 0.0f;
    open.push({Vector3::Distance(s.point, d.point), S});
    while (!open.empty()) {
        auto [estimate, v] = open.top();
        open.pop();
        // Straight-line distance never exceeds the drive along straight segments, so the cost is
        // final once D is taken from the queue.
        if (v == D) break;
        float here = cost[static_cast<std::size_t>(v)];
        // The queue cannot lower an entry's priority, so a node reached more cheaply is pushed
        // again and its older, dearer entry is skipped here. The margin keeps rounding from
        // discarding a current entry.
        if (estimate > here + Vector3::Distance(pos(v), d.point) + 1e-3f) continue;  // stale entry
        neighbours(v, [&](int w) {
            float c = here + Vector3::Distance(pos(v), pos(w));
            if (c < cost[static_cast<std::size_t>(w)]) {
                cost[static_cast<std::size_t>(w)] = c;
                came[static_cast<std::size_t>(w)] = v;
                open.push({c + Vector3::Distance(pos(w), d.point), w});
            }
        });
    }
    if (std::isinf(cost[static_cast<std::size_t>(D)])) return std::nullopt;

    std::vector<Vector3> roadPoints;
    // Walks back from D to S, whose predecessor stays -1 because no path can undercut its cost of
    // zero.
    for (int v = D; v != -1; v = came[static_cast<std::size_t>(v)]) roadPoints.push_back(pos(v));
    std::reverse(roadPoints.begin(), roadPoints.end());
    Route route;
    auto add = [&](const Vector3& p) {
        // Drops a point within 0.0001 units of the last one (the limit is squared), such as a
        // start already on the road or a join point that is also a crossing.
        if (!route.points.empty() && (p - route.points.back()).sqrMagnitude() < 1e-8f) return;
        if (!route.points.empty()) route.length += Vector3::Distance(route.points.back(), p);
        route.points.push_back(p);
    };
    // The stretches between the placements and the roads count towards the length but played no
    // part in the search.
    add(start);
    for (const Vector3& p : roadPoints) add(p);
    add(destination);
    return route;
}

std::unique_ptr<RoadGraph> RoadGraph::FromJson(std::string_view text, std::string_view source) {
    auto fail = [&](const std::string& why) {
        Debug::LogError("Road graph " + std::string(source) + ": " + why);
        return std::unique_ptr<RoadGraph>();
    };
    // With exceptions switched off, malformed text yields a discarded value instead of throwing.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("not a JSON object");
    auto nodes = root.find("nodes"), edges = root.find("edges");
    if (nodes == root.end() || !nodes->is_array()) return fail("no \"nodes\" list");
    if (edges == root.end() || !edges->is_array()) return fail("no \"edges\" list");
    auto graph = std::make_unique<RoadGraph>();
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        const json& node = (*nodes)[i];
        std::string where = "node " + std::to_string(i);
        if (!node.is_object() || !node.contains("id")) return fail(where + " has no id");
        auto id = IdOf(node["id"]);
        if (!id || id->empty()) return fail(where + ": the id is neither text nor a whole number");
        auto p = node.find("position");
        if (p == node.end() || !p->is_array() || p->size() != 3 ||
            !std::all_of(p->begin(), p->end(), [](const json& v) { return v.is_number(); }))
            return fail("node \"" + *id + "\": \"position\" must be three numbers");
        Vector3 position((*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>());
        // A JSON number can be too large for a float; an infinite coordinate would spoil the
        // distance sums and comparisons.
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
            return fail("node \"" + *id + "\": position out of range");
        if (!graph->AddNode(*id, position)) return fail("node id \"" + *id + "\" used twice");
    }
    for (std::size_t i = 0; i < edges->size(); ++i) {
        const json& edge = (*edges)[i];
        std::string where = "edge " + std::to_string(i);
        if (!edge.is_object() || !edge.contains("from") || !edge.contains("to"))
            return fail(where + " needs \"from\" and \"to\"");
        auto from = IdOf(edge["from"]), to = IdOf(edge["to"]);
        if (!from || !to) return fail(where + ": node ids must be text or whole numbers");
        // Anything but a literal true means two-way, so "oneWay": 1 is read as two-way without an
        // error.
        bool oneWay = edge.contains("oneWay") && edge["oneWay"].is_boolean() && edge["oneWay"].get<bool>();
        if (!graph->AddEdge(*from, *to, oneWay))
            return fail(where + " (" + *from + " to " + *to + ") joins an unknown node or a node to itself");
    }
    return graph;
}

std::unique_ptr<RoadGraph> RoadGraph::LoadFromResources(std::string_view name) {
    auto text = Storage::Resources::LoadText(name);
    if (!text) {
        Debug::LogError("Road graph " + std::string(name) + ": not found among the resources");
        return nullptr;
    }
    return FromJson(*text, name);
}

}  // namespace Engine::Minimap
