// The road graph and its shortest routes, route objects, and the map's items, clicks and camera.
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/minimap/RoadGraph.h"
#include "platform/minimap/RoadNetwork.h"
#include "platform/minimap/TrafficSystem.h"
#include "platform/render/Camera.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Engine::Minimap {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Measures the points independently of the route's stored length, so that each can check the
// other. Fewer than two points give 0.
float SumOfSegments(const Route& r) {
    float sum = 0.0f;
    for (std::size_t i = 1; i < r.points.size(); ++i) sum += Vector3::Distance(r.points[i - 1], r.points[i]);
    return sum;
}

//   a ---- b ---- c        (z = 0)
//   |       \     |
//   |        f    |        f = (100, 0, 50): a short cut from b towards e
//   |          \  |
//   d ----------- e        (z = 100)
//
//   x ---- y               far away, joined to nothing else
constexpr const char* kTown = R"({
  "nodes": [
    { "id": "a", "position": [0, 0, 0] },   { "id": "b", "position": [100, 0, 0] },
    { "id": "c", "position": [200, 0, 0] }, { "id": "d", "position": [0, 0, 100] },
    { "id": "e", "position": [200, 0, 100] }, { "id": "f", "position": [100, 0, 50] },
    { "id": 7, "position": [5000, 0, 5000] }, { "id": "y", "position": [5100, 0, 5000] }
  ],
  "edges": [
    { "from": "a", "to": "b" }, { "from": "b", "to": "c" }, { "from": "c", "to": "e" },
    { "from": "a", "to": "d" }, { "from": "d", "to": "e" },
    { "from": "b", "to": "f" }, { "from": "f", "to": "e" },
    { "from": 7, "to": "y" }
  ]
})";

TEST(RoadGraphTest, RouteIsTheShortestAndItsLengthIsTheSumOfItsSegments) {
    auto town = RoadGraph::FromJson(kTown, "town");
    ASSERT_NE(town, nullptr);
    // The id 7 is a number in the JSON and still has to match the edge that names it, so all eight
    // nodes and eight edges load.
    EXPECT_EQ(town->nodeCount(), 8);
    EXPECT_EQ(town->edgeCount(), 8);
    auto route = town->FindRoute({0, 0, -5}, {205, 0, 100});
    ASSERT_TRUE(route.has_value());
    // Through the short cut (about 262 on the roads) rather than round either side (300).
    ASSERT_EQ(route->points.size(), 6u);
    ExpectNear(route->points[0], {0, 0, -5});
    ExpectNear(route->points[1], {0, 0, 0});
    ExpectNear(route->points[2], {100, 0, 0});
    ExpectNear(route->points[3], {100, 0, 50});
    ExpectNear(route->points[4], {200, 0, 100});
    ExpectNear(route->points[5], {205, 0, 100});
    // About 271.8 in all: 5 to reach a, 100 to b, 50 to f, 111.8 to e and 5 to the destination.
    EXPECT_NEAR(route->length, 5 + 100 + 50 + std::sqrt(100.0f * 100 + 50 * 50) + 5, 1e-2f);
    EXPECT_NEAR(route->length, SumOfSegments(*route), 1e-3f);

    // Placements beside a road join it at the nearest point, mid-road too.
    auto mid = town->FindRoute({50, 0, 10}, {150, 0, -10});
    ASSERT_TRUE(mid.has_value());
    // The five points are the start, its joint on a-b, the crossing b, the joint on b-c and the
    // destination.
    ASSERT_EQ(mid->points.size(), 5u);
    ExpectNear(mid->points[1], {50, 0, 0});
    ExpectNear(mid->points[2], {100, 0, 0});
    ExpectNear(mid->points[3], {150, 0, 0});
    EXPECT_NEAR(mid->length, 10 + 100 + 10, 1e-3f);

    // Both on one road: straight along it.
    auto along = town->FindRoute({0, 0, 20}, {0, 0, 80});
    ASSERT_TRUE(along.has_value());
    EXPECT_NEAR(along->length, 60.0f, 1e-3f);
    // Both ends already lie on the road from a to d, so the joints coincide with them and add no
    // points of their own.
    EXPECT_EQ(along->points.size(), 2u);
}

TEST(RoadGraphTest, RoutesBetweenCrossingsMatchAllPairsShortestDistances) {
    // A 6 x 6 grid of crossings with uneven heights and a third of its roads missing, some one-way;
    // every route between two crossings must be as long as the shortest drive found by brute force.
    std::mt19937 random(20261227);
    constexpr int kSide = 6, kCount = kSide * kSide;
    RoadGraph g;
    std::vector<Vector3> at(kCount);
    for (int i = 0; i < kCount; ++i) {
        // The index holds column and row: crossing 8 is column 2, row 1, which places it at x =
        // 100, z = 50 with a height from 0 to 19.
        at[i] = Vector3(static_cast<float>(i % kSide) * 50.0f, static_cast<float>(random() % 20),
                        static_cast<float>(i / kSide) * 50.0f);
        g.AddNode(std::to_string(i), at[i]);
    }
    // Infinity stands for no known way. Adding a distance to it stays infinite, so the minimum
    // below never turns a missing road into a short one.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> best(kCount, std::vector<float>(kCount, inf));
    std::vector<bool> onRoad(kCount, false);
    for (int i = 0; i < kCount; ++i) best[i][i] = 0.0f;
    auto road = [&](int a, int b) {
        // Of the six rolls, 0 and 1 leave the road out, 2 makes it one-way from a to b, and 3 to 5
        // open it both ways.
        int roll = static_cast<int>(random() % 6);
        if (roll < 2) return;  // no road
        bool oneWay = roll == 2;
        // A failed ASSERT returns from this lambda only, so the test would carry on with the next
        // pair.
        ASSERT_TRUE(g.AddEdge(std::to_string(a), std::to_string(b), oneWay));
        onRoad[a] = onRoad[b] = true;
        float d = Vector3::Distance(at[a], at[b]);
        best[a][b] = std::min(best[a][b], d);
        if (!oneWay) best[b][a] = std::min(best[b][a], d);
    };
    // Each crossing is offered its next column and next row only, so a neighbouring pair is rolled
    // once. Crossing 5 ends its row and gets just the road to 11.
    for (int i = 0; i < kCount; ++i) {
        if (i % kSide + 1 < kSide) road(i, i + 1);
        if (i + kSide < kCount) road(i, i + kSide);
    }
    // The Floyd-Warshall method: after round k, best holds the shortest drives whose intermediate
    // crossings are numbered k or lower. The k loop has to stay outermost for that to hold.
    for (int k = 0; k < kCount; ++k)
        for (int i = 0; i < kCount; ++i)
            for (int j = 0; j < kCount; ++j) best[i][j] = std::min(best[i][j], best[i][k] + best[k][j]);
    int reachable = 0;
    for (int i = 0; i < kCount; ++i) {
        for (int j = 0; j < kCount; ++j) {
            // A crossing without roads joins the nearest road elsewhere: not a crossing of the network.
            if (i == j || !onRoad[i] || !onRoad[j]) continue;
            SCOPED_TRACE(std::to_string(i) + " to " + std::to_string(j));
            auto route = g.FindRoute(at[i], at[j]);
            // A route must exist exactly when the brute force found a finite distance, so both a
            // missed route and an invented one fail here.
            ASSERT_EQ(route.has_value(), !std::isinf(best[i][j]));
            if (!route) continue;
            ++reachable;
            EXPECT_NEAR(route->length, best[i][j], 1e-2f);
            EXPECT_NEAR(route->length, SumOfSegments(*route), 1e-2f);
        }
    }
    // Keeps the comparison from passing on a grid so broken up that hardly any pair was measured;
    // there are at most 36 * 35 = 1260 ordered pairs.
    EXPECT_GT(reachable, 100);
}

TEST(RoadGraphTest, OneWayRoadsAreDrivenOnlyTheirWay) {
    RoadGraph g;
    ASSERT_TRUE(g.AddNode("a", {0, 0, 0}));
    ASSERT_TRUE(g.AddNode("b", {100, 0, 0}));
    ASSERT_TRUE(g.AddNode("c", {100, 0, 100}));
    ASSERT_TRUE(g.AddNode("d", {0, 0, 100}));
    ASSERT_TRUE(g.AddEdge("a", "b", true));
    ASSERT_TRUE(g.AddEdge("b", "c", true));
    ASSERT_TRUE(g.AddEdge("c", "d", true));
    ASSERT_TRUE(g.AddEdge("d", "a", true));
    // A repeated id, an unknown end and a road from a node to itself are refused. The routes below
    // also show that the loop still works after these refused calls.
    EXPECT_FALSE(g.AddNode("a", {1, 1, 1}));
    EXPECT_FALSE(g.AddEdge("a", "zz"));
    EXPECT_FALSE(g.AddEdge("a", "a"));
    // From just after a towards b, back to just before b... is the long way round a one-way loop.
    auto forward = g.FindRoute({60, 0, 0}, {40, 0, 0});
    ASSERT_TRUE(forward.has_value());
    EXPECT_NEAR(forward->length, 40 + 100 + 100 + 100 + 40, 1e-2f);
    // The same two points swapped follow the road's direction, so the route is the 20 units
    // between them instead of the 380 round the loop.
    auto ahead = g.FindRoute({40, 0, 0}, {60, 0, 0});
    ASSERT_TRUE(ahead.has_value());
    EXPECT_NEAR(ahead->length, 20.0f, 1e-3f);
}

TEST(RoadGraphTest, UnreachableDestinationsAndEmptyGraphsGiveNoRoute) {
    auto town = RoadGraph::FromJson(kTown, "town");
    ASSERT_NE(town, nullptr);
    // The placement beside 7-y joins that separate road, which has no link to the town, so neither
    // direction gives a route. The third check shows that the separate road can be driven by
    // itself.
    EXPECT_FALSE(town->FindRoute({0, 0, 0}, {5050, 0, 5001}).has_value());
    EXPECT_FALSE(town->FindRoute({5050, 0, 5001}, {0, 0, 0}).has_value());
    EXPECT_TRUE(town->FindRoute({5000, 0, 5000}, {5100, 0, 5000}).has_value());
    RoadGraph empty;
    EXPECT_FALSE(empty.FindRoute({0, 0, 0}, {1, 0, 1}).has_value());
    // A node without an edge offers no road to join, so it gives the same result as a graph with
    // no nodes.
    empty.AddNode("lonely", {0, 0, 0});
    EXPECT_FALSE(empty.FindRoute({0, 0, 0}, {1, 0, 1}).has_value());
}

TEST(RoadGraphTest, MalformedGraphsAreRefusedWithAClearLine) {
    Testing::LogCapture log;
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"[1, 2", "not a JSON object"},
        {R"({"nodes": []})", "no \"edges\" list"},
        {R"({"nodes": [{"id": "a", "position": [0, 0]}], "edges": []})", "three numbers"},
        {R"({"nodes": [{"id": "a", "position": [0, 0, 0]}, {"id": "a", "position": [1, 0, 0]}], "edges": []})",
         "used twice"},
        {R"({"nodes": [{"id": "a", "position": [0, 0, 0]}], "edges": [{"from": "a", "to": "b"}]})", "unknown node"},
        {R"({"nodes": [{"id": true, "position": [0, 0, 0]}], "edges": []})", "neither text nor a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Without clearing, a line logged by an earlier case could satisfy the check for this one.
        log.Clear();
        EXPECT_EQ(RoadGraph::FromJson(c.json, "test"), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, c.message)) << log.Text();
    }
    EXPECT_EQ(RoadGraph::LoadFromResources("minimap/NoSuchRoads"), nullptr);
}

// Members are initialised in the order they are declared, so host has to stand before roads, whose
// initialiser uses it. The graph is set in the constructor body, once both exist.
struct MinimapTest : ::testing::Test {
    Testing::TestHost host;
    RoadNetwork& roads = host.CreateObject("Roads").AddComponent<RoadNetwork>();
    MinimapTest() { roads.SetGraph(RoadGraph::FromJson(kTown, "town")); }
};

TEST_F(MinimapTest, RouteObjectsCalculateWhenStartedFollowTheirEndsAndStop) {
    SceneObject& van = host.CreateObject("Van");
    SceneObject& shop = host.CreateObject("Shop");
    van.transform().SetPosition({0, 0, -5});
    shop.transform().SetPosition({205, 0, 100});
    auto& route = host.CreateObject("Route").AddComponent<MinimapRoute>();
    EXPECT_EQ(route.currentRoute(), nullptr);
    route.SetPoints(&van.transform(), &shop.transform());
    // No network was assigned, so the search falls back to the RoadNetwork that the fixture put in
    // the scene.
    route.StartRoute();
    ASSERT_NE(route.currentRoute(), nullptr);
    EXPECT_TRUE(route.isVisible());
    float before = route.currentRoute()->length;
    EXPECT_GT(before, 260.0f);

    host.Step();
    EXPECT_EQ(route.calculations(), 1);         // nothing moved
    // The van moves 100 units, far over the default recalculateDistance of 1. It now joins at b,
    // so the route drops from about 271.8 to 171.8.
    van.transform().SetPosition({100, 0, -5});  // drove on
    host.Step();
    EXPECT_EQ(route.calculations(), 2);
    EXPECT_LT(route.currentRoute()->length, before);

    route.Hide();
    EXPECT_NE(route.currentRoute(), nullptr);  // hidden, still calculated
    route.StopRoute();
    EXPECT_EQ(route.currentRoute(), nullptr);
    EXPECT_FALSE(route.isVisible());
    // A stopped route leaves its late update at once, so the count stays where it was.
    host.Step();
    EXPECT_EQ(route.calculations(), 2);
}

TEST_F(MinimapTest, UnreachableOrMissingEndsLeaveTheRouteEmptyWithoutRetryingEveryFrame) {
    SceneObject& a = host.CreateObject("A");
    SceneObject& island = host.CreateObject("Island");
    island.transform().SetPosition({5050, 0, 5000});
    auto& route = host.CreateObject("Route").AddComponent<MinimapRoute>();
    route.network = Ref<RoadNetwork>(roads);
    route.SetPoints(&a.transform(), &island.transform());
    route.StartRoute();
    EXPECT_EQ(route.currentRoute(), nullptr);
    // The failed search still counts as done and neither end moves, so five more updates add no
    // calculation.
    host.Step(5);
    EXPECT_EQ(route.calculations(), 1);
    // With the destination destroyed, the late update finds an end missing and clears the route
    // instead of searching.
    Object::Destroy(island);
    host.Step(2);
    EXPECT_EQ(route.currentRoute(), nullptr);

    auto& bare = host.CreateObject("Bare").AddComponent<MinimapRoute>();
    // Missing ends make the calculation return before it counts or searches, and later updates
    // stop at the same condition.
    bare.StartRoute();  // no ends at all
    host.Step();
    EXPECT_EQ(bare.currentRoute(), nullptr);
}

// The camera looks straight down from above the origin and sees 100 units each way, twice its
// orthographic size. Over a view of 200 pixels that is 2 pixels per unit, with the origin at pixel
// (100, 100), and the pixel positions in the tests follow from this.
struct MapFixture : MinimapTest {
    SceneObject& camObject = host.CreateObject("MapCamera");
    Render::Camera& cam = camObject.AddComponent<Render::Camera>();
    MinimapRenderer& map = host.CreateObject("Map").AddComponent<MinimapRenderer>();
    MapFixture() {
        cam.orthographic = true;
        cam.orthographicSize = 50;
        cam.SetAspect(1.0f);
        camObject.transform().SetPositionAndRotation({0, 100, 0}, Quaternion::Euler(90, 0, 0));
        map.mapCamera = Ref<Render::Camera>(cam);
        // Assigned directly instead of through SetViewRect, which would also rewrite the camera's
        // rect from the screen size.
        map.viewRect = Rect(0, 0, 200, 200);
    }
    MinimapItem& Item(const char* name, const Vector3& at) {
        SceneObject& go = host.CreateObject(name);
        go.transform().SetPosition(at);
        // The item keeps its default size of 15 by 15, so a click hits within 7.5 units of its
        // centre on each axis.
        return go.AddComponent<MinimapItem>();
    }
};

TEST_F(MapFixture, ClicksFindTheItemUnderThePointerAndHighlightsPinToTheBorder) {
    MinimapItem& shop = Item("Shop", {10, 0, 10});
    MinimapItem& home = Item("Home", {-30, 0, 0});
    MinimapItem& far = Item("Far", {500, 0, 0});
    MinimapItem* clicked = nullptr;
    Vector3 ground;
    int clicks = 0;
    map.ItemClicked.Add([&](Vector3 at, MinimapItem* item) {
        ++clicks;
        ground = at;
        clicked = item;
    });

    // 10 units right and 10 forward of the centre: 0.6 of the view each way.
    EXPECT_EQ(map.HandleClick({120, 120}), &shop);
    EXPECT_EQ(clicked, &shop);
    EXPECT_NEAR(ground.x, 10.0f, 1e-3f);
    EXPECT_NEAR(ground.z, 10.0f, 1e-3f);
    EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
    // Pixel 40 is 60 left of the centre, which is 30 units, so the click lands on the centre of
    // Home.
    EXPECT_EQ(map.ItemAt({40, 100}), &home);
    // This pixel is ground point (35, -30), more than 7.5 units from each of the items on at least
    // one axis.
    EXPECT_EQ(map.ItemAt({170, 40}), nullptr);   // empty ground
    EXPECT_EQ(map.ItemAt({500, 500}), nullptr);  // outside the view
    // Disabling takes the shop off the list of enabled items, so the same pixel now finds nothing.
    shop.SetEnabled(false);
    // Set to another item first, so that reading null afterwards proves the handler ran and was
    // given no item.
    clicked = &home;
    EXPECT_EQ(map.HandleClick({120, 120}), nullptr);
    EXPECT_EQ(clicked, nullptr) << "empty map is heard too, without an item";
    EXPECT_EQ(clicks, 2);
    map.HandleClick({500, 500});
    EXPECT_EQ(clicks, 2) << "outside the view";

    Vector2 at;
    // Starts as true so that the false expected below must have been written by the call.
    bool pinned = true;
    ASSERT_TRUE(map.TryGetViewportPosition(home, at, pinned));
    EXPECT_FALSE(pinned);
    // Home is 30 units left of the centre in a view 100 units wide: 0.5 - 0.3 = 0.2.
    EXPECT_NEAR(at.x, 0.2f, 1e-4f);
    EXPECT_FALSE(map.TryGetViewportPosition(far, at, pinned));
    map.AddHighlight(far);
    // The second call finds the item already highlighted and adds nothing, hence the size of 1.
    map.AddHighlight(far);
    EXPECT_EQ(map.highlighted().size(), 1u);
    ASSERT_TRUE(map.TryGetViewportPosition(far, at, pinned));
    EXPECT_TRUE(pinned);
    // Far projects to viewport (5.5, 0.5), an offset of (5, 0) from the centre. Scaled by 0.5 / 5
    // it becomes (0.5, 0), the middle of the right border.
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.5f, 1e-4f);
    map.RemoveHighlight(far);
    EXPECT_FALSE(map.IsHighlighted(far));
    map.AddHighlight(home);
    // Home is destroyed while highlighted and without RemoveHighlight, so the empty list shows
    // that dead references are pruned on reading.
    Object::Destroy(home.sceneObject());
    host.Step();
    EXPECT_TRUE(map.highlighted().empty());
}

TEST_F(MapFixture, ItemsTurnWithTheirObjectOrAnotherAndTheCameraFollowsItsTarget) {
    MinimapItem& point = Item("Point", {0, 0, 0});
    point.transform().SetEulerAngles({0, 45, 0});
    EXPECT_NEAR(point.mapRotation(), 45.0f, 1e-3f);
    SceneObject& player = host.CreateObject("Player");
    player.transform().SetEulerAngles({0, 120, 0});
    point.SetRotationTarget(&player.transform());
    EXPECT_NEAR(point.mapRotation(), 120.0f, 1e-3f);
    point.rotationMode = MinimapItemRotation::Fixed;
    EXPECT_FLOAT_EQ(point.mapRotation(), 0.0f);
    // Setting the target again also moves the mode from Fixed back to FollowTarget. Without that,
    // the destroyed target below would not be consulted at all.
    point.SetRotationTarget(&player.transform());
    Object::Destroy(player);
    host.Step();
    EXPECT_NEAR(point.mapRotation(), 45.0f, 1e-3f);  // the target is gone: its own object again
    // Losing the target left the mode at FollowTarget and only the heading fell back; passing null
    // is what changes the mode itself.
    point.SetRotationTarget(nullptr);
    EXPECT_EQ(point.rotationMode, MinimapItemRotation::FollowSelf);

    SceneObject& walker = host.CreateObject("Walker");
    walker.transform().SetPositionAndRotation({30, 0, 40}, Quaternion::Euler(0, 90, 0));
    auto& follow = camObject.AddComponent<MinimapCamera>();
    follow.height = 80;
    follow.SetTarget(&walker.transform());
    // The step runs the late update that moves the camera: 80 above the walker's (30, 0, 40). With
    // followRotation off, the walker's yaw of 90 is ignored.
    host.Step();
    ExpectNear(camObject.transform().position(), {30, 80, 40});
    ExpectNear(camObject.transform().forward(), {0, -1, 0});
    follow.followRotation = true;
    host.Step();
    // A yaw of 90 degrees turns the walker to face +x, and a camera looking down with the same yaw
    // has its up axis along that heading.
    ExpectNear(camObject.transform().up(), {1, 0, 0});  // map up is the walker's heading

    auto& traffic = host.CreateObject("Traffic").AddComponent<TrafficSystem>();
    traffic.SetPlayer(&walker.transform());
    EXPECT_EQ(traffic.player(), &walker.transform());
}

}  // namespace
}  // namespace Engine::Minimap
