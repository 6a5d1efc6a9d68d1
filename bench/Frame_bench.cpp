// One frame of a scene with 10,000 objects, each with one component that updates every frame.

#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneBehaviour.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public Engine::SceneBehaviour {
public:
    float angle = 0.0f;

protected:
    void Update() override { angle += 1.0f; }
};

void BM_FrameWith10kUpdatingObjects(benchmark::State& state) {
    Engine::Application::ResetForTests();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) Engine::SceneObject::Create("Object").AddComponent<Spinner>();
    Engine::Application::Step(1.0 / 60.0);  // Starts run once, outside the measured frames
    for (auto _ : state) Engine::Application::Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Application::ResetForTests();
}
BENCHMARK(BM_FrameWith10kUpdatingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same objects moving their transforms, as most game components do.
class Mover : public Engine::SceneBehaviour {
protected:
    void Update() override {
        auto& t = transform();
        t.SetLocalPosition(t.localPosition() + Engine::Vector3(0.01f, 0, 0));
    }
};

void BM_FrameWith10kMovingObjects(benchmark::State& state) {
    Engine::Application::ResetForTests();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) Engine::SceneObject::Create("Object").AddComponent<Mover>();
    Engine::Application::Step(1.0 / 60.0);
    for (auto _ : state) Engine::Application::Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Application::ResetForTests();
}
BENCHMARK(BM_FrameWith10kMovingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
