/*
 * Once a frame, Process handles the queued mouse events, then the touches, then the Return key.
 * Mouse events are dressed as touches, one id per button, so both kinds go through the same Press,
 * Move and Release and share one map of pointer states. An entry lives from press to release, and
 * a movement or release without one is ignored. Press and Move raycast for what lies under the
 * pointer, and Send calls the handlers on the chosen target. Mouse hovering is kept outside the
 * map, as it goes on with no button held.
 */
#include "platform/input/PointerEvents.h"

#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputControls.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace Engine::Input {
namespace {
// What one pointer carries between frames. The targets are kept as Refs; the raw pointers in
// `data` are filled from them by Sync before a send.
struct PointerState {
    PointerEventData data;
    Ref<SceneObject> press, drag;
    std::vector<Ref<SceneObject>> entered;  // from the root down to the object under the pointer
};

struct MouseEvent {
    enum Kind { Down, Up, Move } kind;
    PointerButton button;
    Vector2 position;
};

struct MouseState {
    std::vector<MouseEvent> queue;
    PointerState hover;
    Vector2 position;
    // False until the first mouse event, so a run without a mouse does not hover at the default
    // position.
    bool seen = false;
};

std::map<int, PointerState>& Pointers() {
    static std::map<int, PointerState> pointers;
    return pointers;
}
MouseState& Mouse() {
    static MouseState mouse;
    return mouse;
}
float threshold = 10.0f;
bool returnWasDown = false;

// Exits for what the pointer left (innermost first), enters for what it came over (outermost first).
void UpdateHover(PointerState& s, SceneObject* over) {
    // Builds the chain from the root down to the object. Going from A/B/C to A/B/D leaves C and
    // enters D, while A and B, being in both chains, hear nothing.
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* go = over; go; go = go->transform().parent() ? &go->transform().parent()->sceneObject() : nullptr)
        chain.insert(chain.begin(), Ref<SceneObject>(go));
    auto contains = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& go) {
        return std::find(list.begin(), list.end(), go) != list.end();
    };
    std::vector<Ref<SceneObject>> left, came;
    for (auto it = s.entered.rbegin(); it != s.entered.rend(); ++it)
        if (*it && !contains(chain, *it)) left.push_back(*it);
    for (const auto& go : chain)
        if (!contains(s.entered, go)) came.push_back(go);
    // Stored before any handler runs, so handlers are called with the new chain already in place;
    // the loops below use their own lists.
    s.entered = chain;
    for (const auto& go : left)
        if (auto* h = PointerEvents::GetHandler<IPointerExitHandler>(go.get())) h->OnPointerExit(s.data);
    for (const auto& go : came)
        if (auto* h = PointerEvents::GetHandler<IPointerEnterHandler>(go.get())) h->OnPointerEnter(s.data);
}

// Touches hover while they are down; the mouse's buttons leave hovering to the mouse itself.
bool HoversByItself(const PointerState& s) { return s.data.pointerId >= 0; }

void Sync(PointerState& s) {
    s.data.pointerPress = s.press.get();
    s.data.pointerDrag = s.drag.get();
}

template <class T, class F>
void Send(const Ref<SceneObject>& target, PointerState& s, F&& call) {
    // Done on each send because the targets can change between two of them: after Move drops the
    // press target, the next drag event carries a null pointerPress.
    Sync(s);
    PointerEvents::ForEachHandler<T>(target.get(), [&](T& h) { call(h, s.data); });
}

void Press(PointerState& s, const Touch& t, PointerButton button = PointerButton::Primary) {
    // Blank data, so no drag flag or delta carries over from an earlier press.
    s.data = {};
    s.data.pointerId = t.fingerId;
    s.data.button = button;
    s.data.position = s.data.pressPosition = t.position;
    s.data.pressTime = Time::unscaledTime();
    s.data.eligibleForClick = true;
    SceneObject* hit = PointerEvents::Raycast(t.position);
    s.data.hovered = hit;
    SceneObject* press = PointerEvents::FindHandler<IPointerDownHandler>(hit);
    if (!press) press = PointerEvents::FindHandler<IPointerClickHandler>(hit);
    s.press = Ref<SceneObject>(press);
    s.drag = Ref<SceneObject>(PointerEvents::FindHandler<IDragHandler>(hit));
    if (HoversByItself(s)) UpdateHover(s, hit);
    // Secondary and middle presses leave the selection as it is. The down event goes out last,
    // after hover and selection have been dealt with.
    if (button == PointerButton::Primary)
        if (EventSystem* es = EventSystem::current())
            es->SetCurrentSelection(PointerEvents::FindHandler<ISelectHandler>(hit));
    Send<IPointerDownHandler>(s.press, s, [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
}

void Move(PointerState& s, const Touch& t) {
    // A pointer at rest stops here: it gets no drag event, and a resting touch does not have its
    // hover refreshed.
    if (t.deltaPosition.sqrMagnitude() == 0.0f) return;
    s.data.delta = t.deltaPosition;
    s.data.position = t.position;
    s.data.hovered = PointerEvents::Raycast(t.position);
    if (HoversByItself(s)) UpdateHover(s, s.data.hovered);
    // Measured from the press, not the last event, so slow movement adds up. With a threshold of
    // 10, moving from (0, 0) to (6, 8) gives 36 + 64 = 100 and starts the drag; (6, 7) gives 85
    // and does not.
    if (!s.data.dragging && s.drag && (t.position - s.data.pressPosition).sqrMagnitude() >= threshold * threshold) {
        s.data.dragging = true;
        Send<IBeginDragHandler>(s.drag, s, [](IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); });
        if (s.press && s.press != s.drag) {
            Send<IPointerUpHandler>(s.press, s, [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
            s.data.eligibleForClick = false;
            // With no press target left, Release cannot send this object a second pointer up.
            s.press.Reset();
        }
    }
    // Not an else branch: the movement that begins the drag also sends its first drag event.
    if (s.data.dragging) Send<IDragHandler>(s.drag, s, [](IDragHandler& h, PointerEventData& d) { h.OnDrag(d); });
}

void Release(PointerState& s, const Touch& t, bool canceled) {
    s.data.position = t.position;
    // Callers run Move first, which has already reported the last movement.
    s.data.delta = Vector2::zero();
    Send<IPointerUpHandler>(s.press, s, [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
    if (!canceled && s.press && s.data.eligibleForClick) {
        SceneObject* over = PointerEvents::Raycast(t.position);
        s.data.hovered = over;
        // The nearest click handler under the release must be the press target itself, so a press
        // target without a click handler gets no click.
        if (PointerEvents::FindHandler<IPointerClickHandler>(over) == s.press.get())
            Send<IPointerClickHandler>(s.press, s,
                                       [](IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
    }
    if (s.data.dragging)
        Send<IEndDragHandler>(s.drag, s, [](IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); });
    s.data.dragging = false;
    if (HoversByItself(s)) UpdateHover(s, nullptr);
}

Touch MouseTouch(int id, const Vector2& position, const PointerState* held, TouchPhase phase) {
    Touch t;
    t.fingerId = id;
    t.position = position;
    // Measured from the position this button last handled: held at (100, 50), an event at (104,
    // 50) gives (4, 0). A new press has no earlier position and gives zero.
    t.deltaPosition = held ? position - held->data.position : Vector2::zero();
    t.startPosition = held ? held->data.pressPosition : position;
    t.phase = phase;
    return t;
}

void ProcessMouse(std::map<int, PointerState>& pointers) {
    auto& mouse = Mouse();
    // Takes the queue before any handler runs, so mouse events queued by a handler wait for the
    // next Process instead of changing the list being walked.
    auto events = std::move(mouse.queue);
    mouse.queue.clear();
    auto hover = [&mouse] {
        mouse.hover.data.pointerId = PointerEvents::MousePointerId(PointerButton::Primary);
        mouse.hover.data.position = mouse.position;
        mouse.hover.data.hovered = PointerEvents::Raycast(mouse.position);
        UpdateHover(mouse.hover, mouse.hover.data.hovered);
    };
    for (const MouseEvent& e : events) {
        mouse.seen = true;
        mouse.position = e.position;
        // Hover comes before the event itself, so an object hears its enter ahead of its down.
        hover();
        const int id = PointerEvents::MousePointerId(e.button);
        auto it = pointers.find(id);
        switch (e.kind) {
            case MouseEvent::Down:
                // A repeated down for a held button is ignored, which keeps the original press
                // position and targets.
                if (it == pointers.end())
                    Press(pointers[id], MouseTouch(id, e.position, nullptr, TouchPhase::Began), e.button);
                break;
            case MouseEvent::Move:
                // The button stored in a move event is a filler; the movement goes to each button
                // that is held.
                for (int b = 0; b < 3; ++b) {
                    int held = PointerEvents::MousePointerId(static_cast<PointerButton>(b));
                    if (auto h = pointers.find(held); h != pointers.end())
                        Move(h->second, MouseTouch(held, e.position, &h->second, TouchPhase::Moved));
                }
                break;
            case MouseEvent::Up:
                if (it != pointers.end()) {
                    Touch t = MouseTouch(id, e.position, &it->second, TouchPhase::Ended);
                    // The up may arrive at a new position with no move before it, so the last
                    // stretch can still begin or continue a drag.
                    Move(it->second, t);
                    Release(it->second, t, false);
                    pointers.erase(it);
                }
                break;
        }
    }
    // What lies under a mouse at rest changes too (a panel opening over it).
    if (mouse.seen && events.empty()) hover();
}

void ProcessSubmit() {
    bool down = InputControls::ReadButton("<Keyboard>/enter") > 0.5f;
    bool pressed = down && !returnWasDown;
    // Stored before the early return. Otherwise the key going up would not be recorded, and the
    // next press would look like the same one still held.
    returnWasDown = down;
    if (!pressed) return;
    if (EventSystem* es = EventSystem::current())
        if (auto* h = PointerEvents::GetHandler<ISubmitHandler>(es->currentSelection())) h->OnSubmit();
}
}  // namespace

// The order is negated, so 2 becomes -2 and lies beneath 0. The smallest int cannot be negated
// without overflow, so it is mapped to the largest int.
PointerEvents::RaycasterId PointerEvents::AddRaycaster(Raycaster raycaster, int order) {
    // Lower order asks first: it sorts above the higher ones.
    const int sortingOrder = order == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -order;
    return EventSystem::AddRaycaster(
        [fn = std::move(raycaster), sortingOrder](const Vector2& p, std::vector<UIRaycastResult>& hits) {
            // Calling an empty std::function throws, so an empty raycaster counts as finding
            // nothing.
            if (!fn) return;
            if (SceneObject* hit = fn(p)) hits.push_back({hit, sortingOrder});
        });
}

void PointerEvents::RemoveRaycaster(RaycasterId id) { EventSystem::RemoveRaycaster(id); }

SceneObject* PointerEvents::Raycast(const Vector2& screenPosition) {
    auto hits = EventSystem::RaycastRegistered(screenPosition);
    return hits.empty() ? nullptr : hits.front().object;
}

float PointerEvents::dragThreshold() { return threshold; }
void PointerEvents::SetDragThreshold(float pixels) { threshold = pixels < 0.0f ? 0.0f : pixels; }

void PointerEvents::QueueMouse(PointerButton button, bool pressed, const Vector2& position) {
    Mouse().queue.push_back({pressed ? MouseEvent::Down : MouseEvent::Up, button, position});
}

void PointerEvents::QueueMouseMove(const Vector2& position) {
    Mouse().queue.push_back({MouseEvent::Move, PointerButton::Primary, position});
}

void PointerEvents::Process() {
    auto& pointers = Pointers();
    ProcessMouse(pointers);
    for (const Touch& t : Touchscreen::touches()) {
        switch (t.phase) {
            case TouchPhase::Began: Press(pointers[t.fingerId], t); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A touch whose beginning was dropped by Clear has no entry, and its later phases
                // are skipped.
                if (auto it = pointers.find(t.fingerId); it != pointers.end()) Move(it->second, t);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (auto it = pointers.find(t.fingerId); it != pointers.end()) {
                    Move(it->second, t);
                    Release(it->second, t, t.phase == TouchPhase::Canceled);
                    pointers.erase(t.fingerId);
                }
                break;
        }
    }
    ProcessSubmit();
}

// Held pointers are dropped without an up, end drag or exit event, and a changed drag threshold
// goes back to 10.
void PointerEvents::Clear() {
    Pointers().clear();
    Mouse() = MouseState{};
    returnWasDown = false;
    EventSystem::ClearRaycasters();
    threshold = 10.0f;
}

}  // namespace Engine::Input
