#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector2.h"

#include <cstdint>
#include <functional>

namespace Engine::Input {

// Which button a pointer is: a touch is Primary; the mouse's buttons are pointers -1, -2 and -3.
enum class PointerButton { Primary, Secondary, Middle };

// What a pointer handler is told. Positions are screen pixels from the bottom-left.
struct PointerEventData {
    int pointerId = 0;
    PointerButton button = PointerButton::Primary;
    Vector2 position;
    Vector2 delta;           // movement since the previous event of this pointer
    Vector2 pressPosition;   // where the press began
    float pressTime = 0.0f;  // unscaled time of the press
    bool dragging = false;
    bool eligibleForClick = false;
    SceneObject* hovered = nullptr;       // what the raycasters found under the pointer now
    SceneObject* pointerPress = nullptr;  // the object that took the press
    SceneObject* pointerDrag = nullptr;   // the object that takes the drag
};

// Handler interfaces, implemented by components. The dispatcher looks for them on the object under
// the pointer and then up its parents; disabled behaviours do not receive events.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// Every object from the one under the pointer up to its root gets an enter when the pointer comes
// over it and an exit when it leaves (outermost first on entering, innermost first on leaving).
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
// The current selection of the event system (EventSystem::currentSelection) changing.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Return pressed while the object is the current selection.
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

// Turns the touches of each frame into pointer events, as a UI event system does:
// - press: pointer down to the nearest down handler (a click handler takes the press when there is none);
// - movement: once the pointer is `dragThreshold` pixels away from the press, begin drag to the
//   nearest drag handler (a separate press target then gets its pointer up and no click), then a drag
//   event for every movement;
// - release: pointer up to the press target, a click when the release is over that same target and no
//   other object took the drag, then end drag. A canceled touch releases without a click;
// - hover: enter and exit as the object under a pointer changes; a touch leaves when it is lifted,
//   the mouse stays over what it points at;
// - selection: a press selects the nearest object with a select handler under it (none: the selection
//   is cleared); Return going down submits to the selected object.
// The mouse (InputInjection::Mouse*) is three pointers, one per button, with the button set.
// What lies under a pointer comes from the raycasters registered with the EventSystem (the UI toolkit
// registers one per canvas; tests register their own). Runs in InputSystem's frame step, before the
// actions are read: through the input module of the current event system, or by itself with none.
class PointerEvents {
public:
    using Raycaster = std::function<SceneObject*(const Vector2& screenPosition)>;
    using RaycasterId = std::uint64_t;

    // A raycaster that reports one object: registered with the EventSystem, where a lower order sorts
    // on top (at sortingOrder -order); the topmost object found wins.
    static RaycasterId AddRaycaster(Raycaster raycaster, int order = 0);
    static void RemoveRaycaster(RaycasterId id);
    static SceneObject* Raycast(const Vector2& screenPosition);

    static float dragThreshold();
    static void SetDragThreshold(float pixels);  // default 10

    // The nearest object from `start` up its parents with an active handler of type T, or none.
    template <class T>
    static SceneObject* FindHandler(SceneObject* start) {
        for (SceneObject* go = start; go;
             go = go->transform().parent() ? &go->transform().parent()->sceneObject() : nullptr)
            if (GetHandler<T>(go)) return go;
        return nullptr;
    }
    template <class T>
    static T* GetHandler(SceneObject* go) {
        if (!go || !go->activeInHierarchy()) return nullptr;
        for (T* h : go->GetComponents<T>())
            if (IsLive(h)) return h;
        return nullptr;
    }

    // Every live handler of type T on the object, in component order: a press, release, click or drag
    // goes to each of them, so a control and a component beside it both hear the same click.
    template <class T, class F>
    static void ForEachHandler(SceneObject* go, F&& call) {
        if (!go) return;
        for (T* h : go->GetComponents<T>())
            if (go->activeInHierarchy() && IsLive(h)) call(*h);
    }

    // The pointer id of a mouse button.
    static int MousePointerId(PointerButton button) { return -1 - static_cast<int>(button); }
    // Injection side: queued and seen in the next frame's Process.
    static void QueueMouse(PointerButton button, bool pressed, const Vector2& position);
    static void QueueMouseMove(const Vector2& position);

    // Frame side (InputSystem).
    static void Process();
    static void Clear();

private:
    template <class T>
    static bool IsLive(T* handler) {
        auto* behaviour = dynamic_cast<Behaviour*>(handler);
        return !behaviour || behaviour->isActiveAndEnabled();
    }
};

}  // namespace Engine::Input
