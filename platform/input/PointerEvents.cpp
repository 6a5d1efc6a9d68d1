#include "platform/input/PointerEvents.h"

#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace Engine::Input {
namespace {
struct PointerState {
    PointerEventData data;
    Ref<SceneObject> press, drag;
};

std::map<int, PointerState>& Pointers() {
    static std::map<int, PointerState> pointers;
    return pointers;
}
float threshold = 10.0f;

void Sync(PointerState& s) {
    s.data.pointerPress = s.press.get();
    s.data.pointerDrag = s.drag.get();
}

template <class T, class F>
void Send(const Ref<SceneObject>& target, PointerState& s, F&& call) {
    if (T* h = PointerEvents::GetHandler<T>(target.get())) {
        Sync(s);
        call(*h, s.data);
    }
}

void Press(PointerState& s, const Touch& t) {
    s.data = {};
    s.data.pointerId = t.fingerId;
    s.data.position = s.data.pressPosition = t.position;
    s.data.pressTime = Time::unscaledTime();
    s.data.eligibleForClick = true;
    SceneObject* hit = PointerEvents::Raycast(t.position);
    s.data.hovered = hit;
    SceneObject* press = PointerEvents::FindHandler<IPointerDownHandler>(hit);
    if (!press) press = PointerEvents::FindHandler<IPointerClickHandler>(hit);
    s.press = Ref<SceneObject>(press);
    s.drag = Ref<SceneObject>(PointerEvents::FindHandler<IDragHandler>(hit));
    Send<IPointerDownHandler>(s.press, s, [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
}

void Move(PointerState& s, const Touch& t) {
    if (t.deltaPosition.sqrMagnitude() == 0.0f) return;
    s.data.delta = t.deltaPosition;
    s.data.position = t.position;
    s.data.hovered = PointerEvents::Raycast(t.position);
    if (!s.data.dragging && s.drag &&
        (t.position - s.data.pressPosition).sqrMagnitude() >= threshold * threshold) {
        s.data.dragging = true;
        Send<IBeginDragHandler>(s.drag, s, [](IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); });
        if (s.press && s.press != s.drag) {
            Send<IPointerUpHandler>(s.press, s, [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
            s.data.eligibleForClick = false;
            s.press.Reset();
        }
    }
    if (s.data.dragging)
        Send<IDragHandler>(s.drag, s, [](IDragHandler& h, PointerEventData& d) { h.OnDrag(d); });
}

void Release(PointerState& s, const Touch& t, bool canceled) {
    s.data.position = t.position;
    s.data.delta = Vector2::zero();
    Send<IPointerUpHandler>(s.press, s, [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
    if (!canceled && s.press && s.data.eligibleForClick) {
        SceneObject* over = PointerEvents::Raycast(t.position);
        s.data.hovered = over;
        if (PointerEvents::FindHandler<IPointerClickHandler>(over) == s.press.get())
            Send<IPointerClickHandler>(s.press, s, [](IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
    }
    if (s.data.dragging)
        Send<IEndDragHandler>(s.drag, s, [](IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); });
    s.data.dragging = false;
}
}  // namespace

PointerEvents::RaycasterId PointerEvents::AddRaycaster(Raycaster raycaster, int order) {
    // Lower order asks first: it sorts above the higher ones.
    const int sortingOrder = order == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -order;
    return EventSystem::AddRaycaster([fn = std::move(raycaster), sortingOrder](const Vector2& p, std::vector<UIRaycastResult>& hits) {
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

void PointerEvents::Process() {
    auto& pointers = Pointers();
    for (const Touch& t : Touchscreen::touches()) {
        switch (t.phase) {
            case TouchPhase::Began: Press(pointers[t.fingerId], t); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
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
}

void PointerEvents::Clear() {
    Pointers().clear();
    EventSystem::ClearRaycasters();
    threshold = 10.0f;
}

}  // namespace Engine::Input
