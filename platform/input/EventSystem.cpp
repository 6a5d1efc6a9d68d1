/*
 * Merges the answers of all registered raycasters into one list of hits, topmost first, and keeps
 * track of the current event system and the selected object. Raycasters, the enabled list and the
 * explicit choice of current live in one process-wide state, while the selection belongs to an
 * instance. OnEnable and OnDisable maintain the list that current() searches. The point queries of
 * an instance all end in RaycastRegistered, so every instance gives the same answer for a point.
 */
#include "platform/input/EventSystem.h"

#include "platform/core/Debug.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerEvents.h"
#include "platform/input/Touchscreen.h"

#include <algorithm>

namespace Engine::Input {
namespace {
struct RaycasterEntry {
    EventSystem::RaycasterId id;
    EventSystem::Raycaster fn;
    Ref<Object> owner;
    // Tells a raycaster registered without an owner from one whose owner is gone: the reference
    // tests false for both, but only the second may be dropped.
    bool owned = false;
};
struct State {
    std::vector<RaycasterEntry> raycasters;
    // ClearRaycasters leaves this counter alone, so an id from before a clear cannot match a
    // raycaster registered after it.
    EventSystem::RaycasterId nextId = 1;
    std::vector<Ref<EventSystem>> enabled;  // in the order they were enabled
    Ref<EventSystem> madeCurrent;
};
State& S() {
    static State state;
    return state;
}

EventSystem::RaycasterId Add(EventSystem::Raycaster fn, const Object* owner) {
    InputSystem::EnsureRunning();
    auto& s = S();
    RaycasterEntry e{s.nextId++, std::move(fn), Ref<Object>(const_cast<Object*>(owner)), owner != nullptr};
    s.raycasters.push_back(std::move(e));
    return s.nextId - 1;
}
}  // namespace

EventSystem::RaycasterId EventSystem::AddRaycaster(Raycaster raycaster) { return Add(std::move(raycaster), nullptr); }
EventSystem::RaycasterId EventSystem::AddRaycaster(const Object& owner, Raycaster raycaster) {
    return Add(std::move(raycaster), &owner);
}

void EventSystem::RemoveRaycaster(RaycasterId id) {
    std::erase_if(S().raycasters, [id](const RaycasterEntry& e) { return e.id == id; });
}

int EventSystem::raycasterCount() {
    auto& list = S().raycasters;
    // Entries of destroyed owners are dropped here as well, so the count covers only raycasters
    // that can still answer.
    std::erase_if(list, [](const RaycasterEntry& e) { return e.owned && !e.owner; });
    return static_cast<int>(list.size());
}

// The enabled list is kept: an event system enters it only in OnEnable, so one that stays enabled
// would otherwise be lost to current().
void EventSystem::ClearRaycasters() {
    auto& s = S();
    s.raycasters.clear();
    s.madeCurrent.Reset();
}

std::vector<UIRaycastResult> EventSystem::RaycastRegistered(const Vector2& screenPosition) {
    auto& list = S().raycasters;
    std::erase_if(list, [](const RaycasterEntry& e) { return e.owned && !e.owner; });
    // Copied: the list must stay valid even if a raycaster breaks the rule and changes it.
    std::vector<RaycasterEntry> snapshot = list;
    std::vector<UIRaycastResult> hits;
    for (const auto& e : snapshot) {
        // Tested again for each entry, because a raycaster called earlier in this loop may have
        // destroyed the owner of a later one.
        if (!e.fn || (e.owned && !e.owner)) continue;
        e.fn(screenPosition, hits);
    }
    // With null objects gone, RaycastTop can return the first hit as it is and IsPointerOverUI can
    // take a non-empty list as a yes.
    std::erase_if(hits, [](const UIRaycastResult& h) { return h.object == nullptr; });
    // Hits given as (sortingOrder, depth) of (0, 9), (5, 1), (5, 3) come out as (5, 3), (5, 1),
    // (0, 9). The sort must be stable to keep the order of registration on ties.
    std::stable_sort(hits.begin(), hits.end(), [](const UIRaycastResult& a, const UIRaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.distance < b.distance;
    });
    return hits;
}

EventSystem* EventSystem::current() {
    auto& s = S();
    if (EventSystem* made = s.madeCurrent.get(); made && made->isActiveAndEnabled()) return made;
    for (const auto& ref : s.enabled)
        if (EventSystem* es = ref.get(); es && es->isActiveAndEnabled()) return es;
    return nullptr;
}

void EventSystem::SetCurrent(EventSystem* eventSystem) {
    // Null passes this test and clears the explicit choice, which hands the decision back to the
    // enabled order.
    if (eventSystem && !eventSystem->isActiveAndEnabled()) {
        Debug::LogError("EventSystem::SetCurrent: '" + eventSystem->name() + "' is not enabled", eventSystem);
        return;
    }
    S().madeCurrent = Ref<EventSystem>(eventSystem);
}

void EventSystem::OnEnable() {
    InputSystem::EnsureRunning();
    auto& list = S().enabled;
    // Removing itself first keeps each event system in the list once; dead references go in the
    // same pass.
    std::erase_if(list, [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
    list.emplace_back(*this);
}

void EventSystem::OnDisable() {
    auto& s = S();
    std::erase_if(s.enabled, [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
    // Enabling it again does not bring the explicit choice back; it then merely joins the end of
    // the enabled list.
    if (s.madeCurrent.get() == this) s.madeCurrent.Reset();
}

std::vector<UIRaycastResult> EventSystem::RaycastAll(const Vector2& screenPosition) const {
    return RaycastRegistered(screenPosition);
}

SceneObject* EventSystem::RaycastTop(const Vector2& screenPosition) const {
    auto hits = RaycastAll(screenPosition);
    return hits.empty() ? nullptr : hits.front().object;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    for (const Touch& t : Touchscreen::touches()) {
        // Any negative id matches every finger, not just -1.
        if (pointerId >= 0 && t.fingerId != pointerId) continue;
        if (!RaycastAll(t.position).empty()) return true;
    }
    return false;
}

void EventSystem::SetCurrentSelection(SceneObject* selection) {
    // A handler that selects again while being told is refused, so the two cannot ping-pong.
    if (selecting_ || selection_.get() == selection) return;
    // Assigning true yields the flag itself, so one expression sets it and binds it to the guard.
    // The destructor clears it even if a handler throws; otherwise every later selection would be
    // refused.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{selecting_ = true};
    Ref<SceneObject> old = selection_;
    // Stored before either handler runs, so both already see the new object through
    // currentSelection().
    selection_ = Ref<SceneObject>(selection);
    if (auto* h = PointerEvents::GetHandler<IDeselectHandler>(old.get())) h->OnDeselect();
    if (auto* h = PointerEvents::GetHandler<ISelectHandler>(selection_.get())) h->OnSelect();
}

InputModule* EventSystem::inputModule() const {
    for (InputModule* m : sceneObject().GetComponents<InputModule>())
        if (m->isActiveAndEnabled()) return m;
    return nullptr;
}

void InputModule::Process() { PointerEvents::Process(); }

}  // namespace Engine::Input
