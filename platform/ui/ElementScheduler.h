#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

class VisualElement;

// One scheduled step of an element; Cancel stops it for good. Copies share the step.
class ScheduledItem {
public:
    ScheduledItem() = default;
    void Cancel();
    bool isActive() const;

    struct State;  // the scheduler's own record

private:
    friend class ElementScheduler;
    explicit ScheduledItem(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// The scheduler of one element. Every frame, on the main thread and on the unscaled clock (so it keeps
// running at time scale 0), the toolkit ticks the items of every element that is in a shown document:
// an item due by then runs once. An element outside a shown document does not tick (its items wait),
// and a destroyed element's items are dropped unrun.
//
// A step kept by the scheduler must not hold its own element strongly (capture a weak_ptr or a raw
// pointer: the step never runs once the element is gone), or the element is kept alive by it.
//
//   element.schedule().Every(500, [] { ... });          // at the next tick, then every 500 ms
//   element.schedule().Until(step, [&] { return done; }); // every tick until the condition holds
class ElementScheduler {
public:
    using Step = std::function<void()>;

    explicit ElementScheduler(VisualElement& owner) : owner_(owner) {}

    ScheduledItem NextTick(Step step);
    // At the next tick, then every `intervalMs` (an interval of 0 or less: every tick).
    ScheduledItem Every(std::int64_t intervalMs, Step step);
    // Every tick until `done` returns true (checked before each run).
    ScheduledItem Until(Step step, std::function<bool()> done);
    ScheduledItem After(std::int64_t delayMs, Step step);

    // Toolkit side: runs the due items of every element in a shown document. Called once a frame by the
    // document component's frame hook; tests call it through the frame loop.
    static void TickAll();
    static std::size_t pendingCountForTests();

private:
    ScheduledItem Schedule(std::int64_t firstDelayMs, std::int64_t intervalMs, bool repeat, Step step,
                           std::function<bool()> done);
    VisualElement& owner_;
};

}  // namespace Engine::UI
