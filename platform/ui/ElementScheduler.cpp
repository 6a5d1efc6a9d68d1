/*
 * Runs the delayed and repeated steps of all elements from one shared list. Scheduling appends a
 * record that the returned handle shares, and a frame hook added at the first scheduling ticks the
 * list. Cancelling, or the end of the owner's life, only makes a record count as finished; TickAll
 * skips such records and erases them after its loop. The list has no lock, so scheduling and
 * ticking belong on the same thread.
 */
#include "platform/ui/ElementScheduler.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/Time.h"
#include "platform/ui/VisualElement.h"

#include <algorithm>
#include <exception>

namespace Engine::UI {

struct ScheduledItem::State {
    VisualElement* owner = nullptr;  // read only while `life` has not expired
    std::weak_ptr<const int> life;
    double dueMs = 0;
    std::int64_t intervalMs = 0;
    bool repeat = false;
    bool cancelled = false;
    bool started = false;  // first due time taken from the clock at the first tick it could run
    std::int64_t firstDelayMs = 0;
    ElementScheduler::Step step;
    std::function<bool()> done;
};

void ScheduledItem::Cancel() {
    if (state_) state_->cancelled = true;
}

// False for an empty handle, after Cancel, after a one-shot step has run and once the owner is
// gone.
bool ScheduledItem::isActive() const { return state_ && !state_->cancelled && !state_->life.expired(); }

namespace {
std::vector<std::shared_ptr<ScheduledItem::State>>& Items() {
    static std::vector<std::shared_ptr<ScheduledItem::State>> items;
    return items;
}

double NowMs() { return static_cast<double>(Time::unscaledTime()) * 1000.0; }

// A second hook would tick the whole list twice a frame.
void EnsureHook() {
    static bool added = false;
    if (added) return;
    added = true;
    // After the objects' Update, so a step sees this frame's game state.
    FrameHooks::Add(
        FramePhase::Update, [] { ElementScheduler::TickAll(); }, 50);
}

bool Finished(const ScheduledItem::State& s) { return s.cancelled || s.life.expired(); }
}  // namespace

ScheduledItem ElementScheduler::Schedule(std::int64_t firstDelayMs, std::int64_t intervalMs, bool repeat, Step step,
                                         std::function<bool()> done) {
    EnsureHook();
    auto state = std::make_shared<ScheduledItem::State>();
    state->owner = &owner_;
    state->life = owner_.lifeToken();
    // Only stored: the delay starts at the first tick that finds the element shown, not at this
    // call.
    state->firstDelayMs = firstDelayMs;
    state->intervalMs = intervalMs;
    state->repeat = repeat;
    state->step = std::move(step);
    state->done = std::move(done);
    Items().push_back(state);
    return ScheduledItem(std::move(state));
}

ScheduledItem ElementScheduler::NextTick(Step step) { return Schedule(0, 0, false, std::move(step), {}); }

ScheduledItem ElementScheduler::Every(std::int64_t intervalMs, Step step) {
    return Schedule(0, intervalMs, true, std::move(step), {});
}

ScheduledItem ElementScheduler::Until(Step step, std::function<bool()> done) {
    return Schedule(0, 0, true, std::move(step), std::move(done));
}

ScheduledItem ElementScheduler::After(std::int64_t delayMs, Step step) {
    return Schedule(delayMs, 0, false, std::move(step), {});
}

void ElementScheduler::TickAll() {
    auto& items = Items();
    const double now = NowMs();
    // Items scheduled by a running step wait for the next tick.
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count && i < items.size(); ++i) {
        auto item = items[i];  // held: a step may schedule more and grow the list
        // Must come before the next line, which reads the owner: an expired life means that
        // pointer dangles.
        if (Finished(*item)) continue;
        if (!item->owner->isInShownPanel()) continue;
        if (!item->started) {
            item->started = true;
            item->dueMs = now + static_cast<double>(item->firstDelayMs);
        }
        // An item due within the slack runs now instead of waiting for another tick.
        if (now + kTimeSlack * 1000.0 < item->dueMs) continue;
        // Asked before the step, so a condition that already holds at the first tick means the
        // step never runs.
        if (item->done && item->done()) {
            item->cancelled = true;
            continue;
        }
        try {
            item->step();
        } catch (const std::exception& e) {
            Debug::LogException(e);  // one failing step must not stop the others
        }
        // A step that threw still counts as run, so a one-shot is not tried again.
        if (!item->repeat) {
            item->cancelled = true;
        } else if (item->intervalMs > 0) {
            // Counts from the due time, not from now, so small delays do not add up. With interval
            // 500 and due 1000, a run at 1010 is next due at 1500; a run at 1700 finds 1500
            // already past and moves to 2200.
            item->dueMs += static_cast<double>(item->intervalMs);
            if (item->dueMs < now)
                item->dueMs = now + static_cast<double>(item->intervalMs);  // a stall skips missed runs
        }
    }
    // Erasing waits until the loop is over, so its indexes stay valid.
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto& s) { return Finished(*s); }), items.end());
}

std::size_t ElementScheduler::pendingCountForTests() {
    return static_cast<std::size_t>(
        std::count_if(Items().begin(), Items().end(), [](const auto& s) { return !Finished(*s); }));
}

}  // namespace Engine::UI
