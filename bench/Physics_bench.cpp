// One physics step of a warehouse-sized scene: 200 dynamic bodies tumbling in a walled yard through
// 50 trigger volumes.

#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ITriggerHandler.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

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
        go.transform().SetPosition({static_cast<float>(i % 10) * 4.0f - 18.0f, 1.0f, static_cast<float>(i / 10) * 6.0f - 12.0f});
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

}  // namespace
