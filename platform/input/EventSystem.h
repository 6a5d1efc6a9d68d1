#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector2.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::Input {

class InputModule;

// One thing a raycaster found under a screen point. Results of all raycasters are merged topmost
// first: higher sortingOrder, then higher depth, then smaller distance; ties keep the order of
// registration and, within one raycaster, the order it reported them in.
struct UIRaycastResult {
    SceneObject* object = nullptr;
    int sortingOrder = 0;   // a canvas's sort order; world raycasters report low values
    float depth = 0.0f;     // draw order within the sort order: later drawn is higher
    float distance = 0.0f;  // from the camera, for world hits
};

// The UI event system: one is current at a time, and the current one answers what lies under a
// screen point and whether a pointer is over UI. Pointer events (PointerEvents) are dispatched
// through the input module on the current event system's object (none without one); while no event
// system is current they are dispatched directly.
//
// Raycasters are registered with the event system as a whole, not with one instance, so they keep
// answering whichever event system is current:
//
//   // A canvas: bound to its own life, dropped once it is destroyed.
//   raycaster_ = EventSystem::AddRaycaster(*this, [this](const Vector2& p, std::vector<UIRaycastResult>& hits) {
//       if (SceneObject* go = HitTest(p)) hits.push_back({go, sortingOrder, drawIndex});
//   });
//   // OnDisable / OnDestroy:
//   EventSystem::RemoveRaycaster(raycaster_);
//
// A raycaster appends every object it finds at the point (in any order it likes; the merge sorts)
// and must not register or remove raycasters while it runs. Main thread only.
class EventSystem : public Behaviour {
public:
    using Raycaster = std::function<void(const Vector2& screenPosition, std::vector<UIRaycastResult>& hits)>;
    using RaycasterId = std::uint64_t;

    // Returns an id for RemoveRaycaster. The owner form stops asking (and drops the raycaster)
    // once the owner is destroyed.
    static RaycasterId AddRaycaster(Raycaster raycaster);
    static RaycasterId AddRaycaster(const Object& owner, Raycaster raycaster);
    // Removing an unknown id, or one already removed, does nothing.
    static void RemoveRaycaster(RaycasterId id);
    static int raycasterCount();

    // The current event system: the one made current last, else the earliest enabled one still
    // enabled; none while no event system is enabled.
    static EventSystem* current();
    // Makes an enabled event system current; a disabled one is refused with an error line.
    static void SetCurrent(EventSystem* eventSystem);

    // Everything under the point, topmost first, from every registered raycaster.
    std::vector<UIRaycastResult> RaycastAll(const Vector2& screenPosition) const;
    // The topmost object under the point, or none.
    SceneObject* RaycastTop(const Vector2& screenPosition) const;
    // Whether a touch of this frame (that finger; -1: any) lies over an object some raycaster reports.
    bool IsPointerOverUI(int pointerId = -1) const;

    // The selected object (a control the keyboard acts on), or none. Changing it tells the old one
    // (IDeselectHandler) and the new one (ISelectHandler).
    SceneObject* currentSelection() const { return selection_.get(); }
    void SetCurrentSelection(SceneObject* selection);

    // The first enabled input module on this object; none without one.
    InputModule* inputModule() const;

    // Every registered raycaster asked at the point, whether or not an event system exists.
    static std::vector<UIRaycastResult> RaycastRegistered(const Vector2& screenPosition);

    // Input side: raycasters and the current choice are dropped with the engine's input state.
    static void ClearRaycasters();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<SceneObject> selection_;
    bool selecting_ = false;  // a select or deselect handler is running
};

// Turns this frame's touches into pointer events for the event system on its object, while that one
// is current (the same dispatch PointerEvents describes).
class InputModule : public Behaviour {
public:
    // Called once per frame by the input frame step, before the actions are read.
    virtual void Process();
};

}  // namespace Engine::Input
