// One physics step of a warehouse-sized scene: 200 dynamic bodies tumbling in a walled yard through
// 50 trigger volumes. Queries among many static colliders (a city block grid) when nothing moved and
// right after a carrier of 40 colliders moved, and one game-like frame: a walking player, resting parcels, a driving
// kinematic car, rays and overlaps.

#include "platform/core/Application.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ITriggerHandler.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Engine;

class CountingTrigger : public Behaviour, public ITriggerHandler {
public:
    long events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerStay(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
};

void Box(const Vector3& position, const Vector3& size) {
    auto& go = SceneObject::Create("Static");
    go.transform().SetPosition(position);
    go.AddComponent<BoxCollider>().SetSize(size);
}

// Puts every body back in the air above the yard, moving, so that the measured steps are busy ones.
void Scatter(const std::vector<Rigidbody*>& bodies) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        float x = static_cast<float>(i % 20) * 1.5f - 14.0f;
        float z = static_cast<float>(i / 20) * 1.5f - 7.0f;
        bodies[i]->transform().SetPosition({x, 2.0f + static_cast<float>(i % 3), z});
        bodies[i]->SetLinearVelocity({Random::Range(-3.0f, 3.0f), 0.0f, Random::Range(-3.0f, 3.0f)});
    }
}

void BM_PhysicsStep200Bodies50Triggers(benchmark::State& state) {
    Application::ResetForTests();
    Physics::ResetForTests();
    Box({0, -0.5f, 0}, {40, 1, 30});
    Box({-20.5f, 2, 0}, {1, 5, 30});
    Box({20.5f, 2, 0}, {1, 5, 30});
    Box({0, 2, -15.5f}, {40, 5, 1});
    Box({0, 2, 15.5f}, {40, 5, 1});
    for (int i = 0; i < 50; ++i) {
        auto& go = SceneObject::Create("Trigger");
        go.transform().SetPosition(
            {static_cast<float>(i % 10) * 4.0f - 18.0f, 1.0f, static_cast<float>(i / 10) * 6.0f - 12.0f});
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetIsTrigger(true);
        go.AddComponent<CountingTrigger>();
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 200; ++i) {
        auto& go = SceneObject::Create("Body");
        if (i % 2 == 0)
            go.AddComponent<BoxCollider>().SetSize({0.6f, 0.6f, 0.6f});
        else
            go.AddComponent<SphereCollider>().SetRadius(0.35f);
        bodies.push_back(&go.AddComponent<Rigidbody>());
    }
    Scatter(bodies);
    const float step = 0.02f;
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 150 == 0) {
            state.PauseTiming();
            Scatter(bodies);
            state.ResumeTiming();
        }
        Physics::Simulate(step);
    }
    state.SetItemsProcessed(state.iterations());
    Application::ResetForTests();
    Physics::ResetForTests();
}
BENCHMARK(BM_PhysicsStep200Bodies50Triggers)->Unit(benchmark::kMicrosecond);

// `count` static boxes on a square grid 4 m apart around the origin, as city blocks, racks and walls.
void StaticGrid(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    Box({0, -0.5f, 0}, {side * 4.0f + 10, 1, side * 4.0f + 10});
    for (int i = 0; i + 1 < count; ++i) {
        const float x = static_cast<float>(i % side - side / 2) * 4.0f + 2.0f;
        const float z = static_cast<float>(i / side - side / 2) * 4.0f + 2.0f;
        Box({x, 1.0f, z}, {1.5f, 2.0f, 1.5f});
    }
}

CharacterController& Player() {
    auto& go = SceneObject::Create("Player");
    go.transform().SetPosition({0, 0.05f, 0});
    auto& controller = go.AddComponent<CharacterController>();
    controller.SetHeight(1.8f);
    controller.SetRadius(0.35f);
    controller.SetCenter({0, 0.9f, 0});
    return controller;
}

// A short ray near the player, as ground checks and interaction probes cast.
void ClearScene() {
    Application::ResetForTests();
    Physics::ResetForTests();
}

// The grid with the player standing in its middle, settled for a frame; nothing moves afterwards.
void QueryScene(int count) {
    ClearScene();
    StaticGrid(count);
    Player();
    Application::Step(1.0 / 60.0);
}

void BM_RaycastNearThePlayerAmongStaticColliders(benchmark::State& state) {
    QueryScene(static_cast<int>(state.range(0)));
    long hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        if (Physics::Raycast({0.2f, 1.0f, 0.2f}, Vector3::down(), hit, 2.0f)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    ClearScene();
}
BENCHMARK(BM_RaycastNearThePlayerAmongStaticColliders)->Arg(100)->Arg(1600)->Arg(6400)->Unit(benchmark::kMicrosecond);

void BM_OverlapNearThePlayerAmongStaticColliders(benchmark::State& state) {
    QueryScene(static_cast<int>(state.range(0)));
    std::size_t found = 0;
    for (auto _ : state) {
        found += Physics::OverlapSphere({0, 1, 0}, 3.0f).size();
        benchmark::DoNotOptimize(found);
    }
    ClearScene();
}
BENCHMARK(BM_OverlapNearThePlayerAmongStaticColliders)->Arg(100)->Arg(1600)->Arg(6400)->Unit(benchmark::kMicrosecond);

// A truck carrying 40 parcels moves (its colliders on children of one object, no body), then one ray
// is cast: what the move costs that query should not depend on how many static colliders there are.
void BM_QueryAfterMovingAParentWith40Colliders(benchmark::State& state) {
    QueryScene(static_cast<int>(state.range(0)));
    auto& truck = SceneObject::Create("Truck");
    truck.transform().SetPosition({1.0f, 0.5f, 1.0f});
    for (int i = 0; i < 40; ++i) {
        auto& parcel = SceneObject::Create("Parcel");
        parcel.transform().SetParent(&truck.transform(), false);
        parcel.transform().SetLocalPosition({static_cast<float>(i % 4) * 0.5f, static_cast<float>(i / 20) * 0.5f,
                                             static_cast<float>(i / 4 % 5) * 0.5f});
        parcel.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
    }
    Application::Step(1.0 / 60.0);
    float x = 0.0f;
    long hits = 0;
    for (auto _ : state) {
        x = x > 1.0f ? 0.0f : x + 0.01f;
        truck.transform().SetPosition({1.0f + x, 0.5f, 1.0f});
        RaycastHit hit;
        if (Physics::Raycast({0.2f, 1.0f, 0.2f}, Vector3::down(), hit, 2.0f)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    ClearScene();
}
BENCHMARK(BM_QueryAfterMovingAParentWith40Colliders)->Arg(100)->Arg(6400)->Unit(benchmark::kMicrosecond);

// What a frame of the game asks of physics: the player walks (SimpleMove each fixed step), a car
// drives as a kinematic body, parcels rest, and a few components cast rays and overlaps each frame.
class GameLikeProbes : public SceneBehaviour {
public:
    CharacterController* player = nullptr;
    Transform* car = nullptr;
    float angle = 0.0f;
    long results = 0;

protected:
    void FixedUpdate() override { player->SimpleMove(Vector3(std::cos(angle), 0, std::sin(angle)) * 3.0f); }
    void Update() override {
        angle += 0.01f;
        car->SetPosition({std::cos(angle) * 30.0f, 0.6f, std::sin(angle) * 30.0f});
        const Vector3 at = player->transform().position();
        RaycastHit hit;
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785f;
            if (Physics::Raycast(at + Vector3(0, 1, 0), Vector3(std::cos(a), -0.2f, std::sin(a)), hit, 5.0f)) ++results;
        }
        results += static_cast<long>(Physics::OverlapSphere(at, 2.0f).size());
        results += static_cast<long>(Physics::OverlapSphere(car->position(), 3.0f).size());
    }
};

void BM_GameLikeFrame(benchmark::State& state) {
    ClearScene();
    StaticGrid(static_cast<int>(state.range(0)));
    auto& probes = SceneObject::Create("Probes").AddComponent<GameLikeProbes>();
    probes.player = &Player();
    for (int i = 0; i < 100; ++i) {
        auto& parcel = SceneObject::Create("Parcel");
        parcel.transform().SetPosition(
            {static_cast<float>(i % 10) * 0.7f + 6.0f, 0.3f, static_cast<float>(i / 10) * 0.7f + 6.0f});
        parcel.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        parcel.AddComponent<Rigidbody>();
    }
    auto& car = SceneObject::Create("Car");
    car.AddComponent<BoxCollider>().SetSize({2, 1.2f, 4});
    car.AddComponent<Rigidbody>().SetIsKinematic(true);
    probes.car = &car.transform();
    for (int i = 0; i < 120; ++i) Application::Step(1.0 / 60.0);  // parcels settle
    for (auto _ : state) Application::Step(1.0 / 60.0);
    benchmark::DoNotOptimize(probes.results);
    ClearScene();
}
BENCHMARK(BM_GameLikeFrame)->Arg(1600)->Arg(6400)->Unit(benchmark::kMicrosecond);

}  // namespace
