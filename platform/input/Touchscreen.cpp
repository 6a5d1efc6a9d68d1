/*
 * Collects raw finger events in a queue and folds them into one list of touches per frame.
 * EnqueueTouch appends, SampleTouches works through the queue in order and puts back what has to
 * wait, and the Touchscreen getters read the resulting list. Both lists are shared without a lock,
 * so these calls must not overlap on different threads.
 */
#include "platform/input/Touchscreen.h"

#include "platform/core/Debug.h"
#include "platform/input/TouchQueue.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace Engine::Input {
namespace {
struct RawEvent {
    detail::TouchEventKind kind;
    int fingerId;
    Vector2 position;
};

std::vector<RawEvent>& Queue() {
    static std::vector<RawEvent> queue;
    return queue;
}
std::vector<Touch>& Current() {
    static std::vector<Touch> touches;
    return touches;
}
// Adding a touch can move the list in memory, so the pointer is looked up afresh for each event.
Touch* Find(int fingerId) {
    for (Touch& t : Current())
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}
bool IsOver(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace

int Touchscreen::touchCount() { return static_cast<int>(Current().size()); }

Touch Touchscreen::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        Debug::LogError("Touchscreen.GetTouch: index " + std::to_string(index) + " out of range");
        return {};
    }
    return Current()[static_cast<std::size_t>(index)];
}

// This is the live list, which the next SampleTouches changes; copy what must last longer.
const std::vector<Touch>& Touchscreen::touches() { return Current(); }

namespace detail {

void EnqueueTouch(TouchEventKind kind, int fingerId, const Vector2& position) {
    Queue().push_back({kind, fingerId, position});
}

void SampleTouches() {
    auto& touches = Current();
    // Finished touches go before the phases are reset; the other way round they would turn
    // Stationary and stay.
    std::erase_if(touches, [](const Touch& t) { return IsOver(t.phase); });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero();
    }
    // A finger shows each of its phases for at least one frame: an event that would end a touch begun
    // in this frame (or begin one again after it ended) waits, with that finger's later events.
    std::vector<RawEvent> later;
    // Down, Up, Down for one finger in one batch: Began shows now, and the Up holds back the
    // second Down too. The next frame shows Ended, the one after it Began again.
    std::unordered_set<int> held;
    for (const RawEvent& e : Queue()) {
        if (held.count(e.fingerId)) {
            later.push_back(e);
            continue;
        }
        Touch* t = Find(e.fingerId);
        switch (e.kind) {
            case TouchEventKind::Down:
                if (t && IsOver(t->phase)) {
                    held.insert(e.fingerId);
                    later.push_back(e);
                } else if (t) {  // a second down without an up: a move
                    // Summed, as several events can fall in one frame: 0 to 3 to 5 gives 3 + 2 =
                    // 5.
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                } else {
                    touches.push_back({e.fingerId, e.position, Vector2::zero(), e.position, TouchPhase::Began});
                }
                break;
            case TouchEventKind::Move:
                if (t && !IsOver(t->phase)) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    // A new touch that moves stays Began in its first frame, with the movement in
                    // deltaPosition.
                    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                }
                break;
            case TouchEventKind::Up:
            case TouchEventKind::Cancel:
                if (!t || IsOver(t->phase)) break;
                if (t->phase == TouchPhase::Began) {
                    held.insert(e.fingerId);
                    later.push_back(e);
                    break;
                }
                // A cancel leaves the touch at its last known position.
                if (e.kind == TouchEventKind::Up) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                }
                t->phase = e.kind == TouchEventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
        }
    }
    Queue() = std::move(later);
}

void ClearTouches() {
    Queue().clear();
    Current().clear();
}

}  // namespace detail
}  // namespace Engine::Input
