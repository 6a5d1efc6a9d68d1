/*
 * Drives the lifetime of scenes, objects and components and runs the frame. Sync compares a
 * behaviour's flags with its state and calls Awake, OnEnable or OnDisable; an enabled behaviour
 * then waits for Start before Link puts it in the lists that RunList walks. Destruction and scene
 * loads asked for during a frame are queued, and Step carries them out after the behaviour lists
 * have run. Callbacks may destroy, add or disable almost anything, so the code keeps Life records
 * or Refs across them, leaves holes in lists instead of erasing, and sets its state flags before
 * calling out.
 */
#include "platform/core/ObjectRuntime.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace Engine::detail {
namespace {

// Logs an exception instead of passing it on, so one failing callback does not stop the others.
// The callback may free the context object, which is why life is asked again before the context is
// handed to the log.
template <class F>
void Guarded(Object& context, const std::shared_ptr<Life>& life, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e, life->object ? &context : nullptr);
    } catch (...) {
        Debug::LogError("Unknown exception in a component callback", life->object ? &context : nullptr);
    }
}

// Destroy() was called on it, its object or an ancestor of its object.
bool Doomed(const Behaviour& b) {
    if (b.IsDestroyScheduled()) return true;
    // Destroy() flags only the object it was called on, so the parents have to be checked as well.
    for (const Transform* t = &b.transform(); t; t = t->parent())
        if (t->sceneObject().IsDestroyScheduled()) return true;
    return false;
}

}  // namespace

Runtime& Runtime::Get() {
    // Never destroyed: objects still alive at process exit must not run destructors against
    // statics that are already gone.
    static Runtime* runtime = new Runtime();
    return *runtime;
}

Runtime::Runtime() = default;

// Indexed by List value: the order must match kFixed, kUpdate, kLate and kGui, because Link tests
// these bits and RunList picks the callback by the same index.
const std::uint8_t Runtime::kBits[kListCount] = {Behaviour::kFixedUpdate, Behaviour::kUpdate, Behaviour::kLateUpdate,
                                                 Behaviour::kImmediateGui};

// Holes left by components removed during a walk close when the outermost walk ends.
void Runtime::EndIterating(SceneObject& go) {
    if (--go.iterating_ == 0) std::erase(go.components_, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Objects

Scene& Runtime::SceneForNewObjects() { return ActiveScene(); }

SceneObject& Runtime::CreateObject(std::string_view name, Scene& scene, SceneObject::TransformFactory makeTransform) {
    auto owned = std::make_unique<SceneObject>(SceneObject::Key{}, name, scene, makeTransform);
    SceneObject& go = *owned;
    // Taken before the push, so it names the slot the object is about to fill. FreeObject and
    // MoveHierarchy use it to take the object out without a search.
    go.sceneIndex_ = scene.objects_.size();
    scene.objects_.push_back(std::move(owned));
    scene.roots_.push_back(go.transform_);
    HierarchyChanged();
    return go;
}

void Runtime::Attach(SceneObject& go, std::unique_ptr<Component> component) {
    Component* raw = component.get();
    go.components_.push_back(std::move(component));
    go.NewComponentStamp();
    if (go.destroyBatch_ != 0) return;  // goes with its object
    // On an active object outside a build scope this runs Awake at once, and OnEnable too if the
    // behaviour is enabled. Either may destroy the component, so raw must not be used after this
    // call.
    if (raw->asBehaviour_) Sync(*raw->asBehaviour_);
}

// Settles one behaviour. Awake runs once, when its object is first found active, even if the
// behaviour is disabled; live_ then follows enabled_. A disabled behaviour on an active object
// therefore gets Awake but no OnEnable until a later Sync finds it enabled. Calling it again when
// nothing changed does nothing.
void Runtime::Sync(Behaviour& b) {
    SceneObject& go = b.sceneObject();
    const bool objectActive = go.activeInHierarchy_ && go.destroyBatch_ == 0 && !b.destroying_;
    if (!objectActive) {
        if (b.live_) Disable(b);
        return;
    }
    const bool wantLive = b.enabled_;
    if (!b.awoken_ || (wantLive && !b.live_)) {
        // Inside a build scope Awake and OnEnable are put off, so objects built together can refer
        // to one another first. The object is queued once and EndBuild syncs its behaviours.
        // Disabling is not put off.
        if (buildDepth_ > 0) {
            if (!go.inBuildList_) {
                go.inBuildList_ = true;
                buildObjects_.emplace_back(go);
            }
            return;
        }
    }
    if (!b.awoken_) {
        // Set before the call, so a Sync made from inside Awake does not run Awake again.
        b.awoken_ = true;
        // A copy of the pointer, since the callback may free b along with its own life_.
        auto life = b.life_;
        Guarded(b, life, [&] { b.Awake(); });
        if (!life->object) return;
        Sync(b);  // Awake may have changed anything; settle from where things are now
        return;
    }
    if (wantLive && !b.live_)
        Enable(b);
    else if (!wantLive && b.live_)
        Disable(b);
}

void Runtime::SyncObject(SceneObject& go) {
    auto life = go.life_;
    // While iterating_ is above zero, removed components leave empty slots, so the index below
    // stays right. The size is read again each turn because callbacks may add components.
    ++go.iterating_;
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (!c || !c->asBehaviour_) continue;
        Sync(*c->asBehaviour_);
        // Returns without EndIterating, because the counter went with the object.
        if (!life->object) return;  // the object went during a callback
    }
    EndIterating(go);
}

void Runtime::Enable(Behaviour& b) {
    // Set before OnEnable, so a nested Sync does not enable it twice and a nested disable is seen
    // by the check below.
    b.live_ = true;
    auto life = b.life_;
    Guarded(b, life, [&] { b.OnEnable(); });
    if (!life->object || !b.live_) return;
    // A behaviour enabled for the first time goes through RunPendingStarts, which links it after
    // Start. One that has started before goes straight back into the lists and does not start
    // again.
    if (b.started_)
        Link(b);
    else
        AddPendingStart(b);
}

void Runtime::Disable(Behaviour& b) {
    b.live_ = false;
    // It leaves the frame lists and the start queue before OnDisable, so nothing there still
    // points at it if the callback destroys it.
    Unlink(b);
    RemovePendingStart(b);
    auto life = b.life_;
    Guarded(b, life, [&] { b.OnDisable(); });
}

// Read once and kept. Unlink looks up the list by order_, so a value that changed while the
// behaviour was linked would lead it to the wrong list.
int Runtime::OrderOf(Behaviour& b) {
    if (!b.orderRead_) {
        b.order_ = b.executionOrder();
        b.orderRead_ = true;
    }
    return b.order_;
}

void Runtime::Link(Behaviour& b) {
    if (!b.callbacksRead_) {
        b.callbacks_ = b.OverriddenCallbacks();
        b.callbacksRead_ = true;
    }
    for (int k = 0; k < kListCount; ++k) {
        // A negative slot means not in that list, so linking twice adds nothing. Only overridden
        // callbacks get an entry, which keeps the walks short.
        if ((b.callbacks_ & kBits[k]) && b.slots_[k] < 0) {
            auto& items = lists_[k][OrderOf(b)].items;
            b.slots_[k] = static_cast<int>(items.size());
            items.push_back(&b);
        }
    }
}

void Runtime::Unlink(Behaviour& b) {
    for (int k = 0; k < kListCount; ++k) {
        if (b.slots_[k] >= 0) {
            auto& l = lists_[k][b.order_];
            // The entry is emptied, not erased: RunList may be walking this list by index, and the
            // other behaviours hold their own slot numbers. Compact closes the hole before the
            // next walk.
            l.items[static_cast<std::size_t>(b.slots_[k])] = nullptr;
            ++l.holes;
            b.slots_[k] = -1;
        }
    }
}

void Runtime::AddPendingStart(Behaviour& b) {
    if (b.startSlot_ >= 0) return;
    b.startSlot_ = static_cast<int>(pendingStart_.size());
    pendingStart_.push_back(&b);
}

void Runtime::RemovePendingStart(Behaviour& b) {
    if (b.startSlot_ < 0) return;
    pendingStart_[static_cast<std::size_t>(b.startSlot_)] = nullptr;
    b.startSlot_ = -1;
}

void Runtime::Compact(BehaviourList& l, List list) {
    if (l.holes == 0) return;
    std::size_t j = 0;
    // Moves entries down in place and renumbers them: [A, null, C] becomes [A, C], and C's slot
    // changes from 2 to 1. The write position never passes the read position. It must not run
    // during a walk, whose indexes it would shift.
    for (Behaviour* b : l.items) {
        if (!b) continue;
        b->slots_[list] = static_cast<int>(j);
        l.items[j++] = b;
    }
    l.items.resize(j);
    l.holes = 0;
}

void Runtime::RunList(List list) {
    // Behaviours linked during the pass wait for the next one: the pass covers the lists as they are
    // now (map nodes stay put while others are added).
    std::vector<std::pair<BehaviourList*, std::size_t>> pass;
    for (auto& [order, l] : lists_[list]) {
        Compact(l, list);
        if (!l.items.empty()) pass.emplace_back(&l, l.items.size());
    }
    for (auto [lp, n] : pass) {
        auto& l = *lp;
        // The count is fixed beforehand, but the entry is fetched by index each turn, because a
        // callback that links a behaviour can reallocate the vector. An entry emptied earlier in
        // the pass is skipped.
        for (std::size_t i = 0; i < n; ++i) {
            Behaviour* b = l.items[i];
            if (!b) continue;
            try {
                switch (list) {
                    case kFixed: b->FixedUpdate(); break;
                    case kUpdate: b->Update(); break;
                    case kLate: b->LateUpdate(); break;
                    case kGui: b->OnImmediateGui(); break;
                    case kListCount: break;
                }
            } catch (const std::exception& e) {
                // If the callback disabled or destroyed b, its slot was emptied, so b is named in
                // the log only while the slot still holds it.
                Debug::LogException(e, l.items[i] == b ? b : nullptr);
            } catch (...) {
                Debug::LogError("Unknown exception in a component callback", l.items[i] == b ? b : nullptr);
            }
        }
    }
}

void Runtime::RunPendingStarts() {
    // Starts added while this runs (objects created in a Start) run in the same pass, after the
    // others, each batch in execution order.
    std::size_t sortedTo = 0;
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        // Reaching the end of the sorted part opens a new batch. With three entries queued,
        // sortedTo is 3; if their Starts add two more, entries 3 and 4 are sorted together when i
        // reaches 3.
        if (i == sortedTo) {
            std::stable_sort(pendingStart_.begin() + static_cast<std::ptrdiff_t>(i), pendingStart_.end(),
                             [](Behaviour* a, Behaviour* b) {
                                 // Empty entries sort to the front, where the loop skips them. The
                                 // sort is stable, so behaviours of equal order start in the order
                                 // they were queued.
                                 return (a ? OrderOf(*a) : std::numeric_limits<int>::min()) <
                                        (b ? OrderOf(*b) : std::numeric_limits<int>::min());
                             });
            // Sorting moved the entries, and RemovePendingStart finds its entry by startSlot_, so
            // the numbers must be right before any Start runs.
            for (std::size_t j = i; j < pendingStart_.size(); ++j)
                if (pendingStart_[j]) pendingStart_[j]->startSlot_ = static_cast<int>(j);
            sortedTo = pendingStart_.size();
        }
        Behaviour* b = pendingStart_[i];
        if (!b) continue;
        // Already doomed for the end of this frame: it never starts.
        if (Doomed(*b)) continue;
        // Taken out of the queue and marked as started before the call, so disabling and enabling
        // itself inside Start does not queue it a second time.
        pendingStart_[i] = nullptr;
        b->startSlot_ = -1;
        b->started_ = true;
        auto life = b->life_;
        Guarded(*b, life, [&] { b->Start(); });
        // Start may have disabled or destroyed the behaviour, and then it must not enter the
        // lists.
        if (life->object && b->live_) Link(*b);
    }
    // Keep only the doomed ones (they leave the list when they are destroyed).
    std::size_t j = 0;
    for (Behaviour* b : pendingStart_) {
        if (!b) continue;
        b->startSlot_ = static_cast<int>(j);
        pendingStart_[j++] = b;
    }
    pendingStart_.resize(j);
}

void Runtime::RefreshActive(SceneObject& go) {
    const Transform* parent = go.transform_->parent_;
    // An object is active when its own flag is set and its parent is active; a root depends on its
    // own flag alone.
    const bool now = go.activeSelf_ && (parent ? parent->sceneObject().activeInHierarchy_ : true);
    if (now == go.activeInHierarchy_) return;
    // Flags first, for the whole subtree, so callbacks see a consistent hierarchy.
    std::vector<Ref<SceneObject>> changed;
    auto mark = [&](auto& self, SceneObject& o) -> void {
        o.activeInHierarchy_ = now;
        changed.emplace_back(o);
        for (Transform* c : o.transform_->children_) {
            SceneObject& child = c->sceneObject();
            // A child switched off by its own flag is inactive whatever its parent does, so
            // neither it nor anything below it changes.
            if (child.activeSelf_) self(self, child);
        }
    };
    mark(mark, go);
    HierarchyChanged();
    for (auto& ref : changed) {
        SceneObject* o = ref.get();
        if (!o) continue;
        SyncObject(*o);
        // Looked up again because a callback may have destroyed the object or made it active
        // again. Routines stop only if it is still there and still inactive, and only for
        // behaviours that have had Awake.
        o = ref.get();
        if (!o || o->activeInHierarchy_) continue;
        ++o->iterating_;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c && c->asBehaviour_ && c->asBehaviour_->awoken_) c->asBehaviour_->StopRoutinesForLifecycle();
        }
        EndIterating(*o);
    }
}

void Runtime::EndBuild() {
    if (buildDepth_ <= 0) return;
    // Only the outermost scope releases the objects. The depth is zero from here on, so Sync runs
    // the callbacks instead of queuing the objects again.
    if (--buildDepth_ > 0) return;
    // A nested scope opened by an Awake collects into a fresh list.
    auto objects = std::move(buildObjects_);
    buildObjects_.clear();
    // Awake and OnEnable of everything built together run in execution order, then creation order.
    std::vector<Ref<Behaviour>> behaviours;
    for (auto& ref : objects) {
        SceneObject* go = ref.get();
        if (!go) continue;
        // Cleared before any callback, so a build scope opened by an Awake can queue the object
        // anew.
        go->inBuildList_ = false;
        for (auto& c : go->components_)
            if (c && c->asBehaviour_) behaviours.emplace_back(*c->asBehaviour_);
    }
    // No Awake or OnEnable has run since the refs were collected, so they still resolve here. In
    // the loop below an earlier callback may have destroyed a later entry, hence its null check.
    std::stable_sort(behaviours.begin(), behaviours.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
        return OrderOf(*a.get()) < OrderOf(*b.get());
    });
    for (auto& ref : behaviours)
        if (Behaviour* b = ref.get()) Sync(*b);
}

void Runtime::ScheduleDestroy(Object& target, float delaySeconds) {
    if (target.destroying_) return;
    if (dynamic_cast<Transform*>(&target)) {
        Debug::LogError("Cannot destroy the Transform of '" + target.name() + "'; destroy the game object instead",
                        &target);
        return;
    }
    // A delayed request does not set destroyScheduled_; that waits until it falls due. Asked at
    // time 10 with a delay of 2.5, it is due at 12.5 and goes in the first delayed sweep at or
    // after that time.
    if (delaySeconds > 0.0f) {
        delayedDestroy_.push_back({Ref<Object>(target), Time::timeAsDouble() + delaySeconds});
        return;
    }
    // One entry per target is enough, so repeated requests are dropped.
    if (target.destroyScheduled_) return;
    target.destroyScheduled_ = true;
    pendingDestroy_.emplace_back(target);
}

void Runtime::RunDeferredDestruction(bool includeDelayed) {
    if (includeDelayed && !delayedDestroy_.empty()) {
        const double now = Time::timeAsDouble();
        std::vector<Delayed> waiting;
        for (auto& d : delayedDestroy_) {
            Object* o = d.target.get();
            if (!o) continue;
            // Due targets join pendingDestroy_ and are destroyed by the loop below in this same
            // call. Targets already gone are dropped.
            if (d.due <= now)
                ScheduleDestroy(*o, 0.0f);
            else
                waiting.push_back(std::move(d));
        }
        delayedDestroy_ = std::move(waiting);
    }
    // Indexed with the size read each turn, because OnDestroy callbacks may call Destroy() and
    // append; those targets go in this pass too.
    for (std::size_t i = 0; i < pendingDestroy_.size(); ++i)
        if (Object* o = pendingDestroy_[i].get()) DestroyNow(*o);
    pendingDestroy_.clear();
}

void Runtime::DestroyNow(Object& target) {
    if (auto* go = dynamic_cast<SceneObject*>(&target))
        DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(&target))
        DestroyComponentNow(*c);
}

void Runtime::DestroyObjectNow(SceneObject& root) {
    // A nonzero batch means the object is already being destroyed, so a call from one of its own
    // callbacks ends here.
    if (root.destroyBatch_ != 0) return;
    const std::uint64_t batch = nextBatch_++;
    // Parent first. Children already going with another batch stay with it.
    std::vector<SceneObject*> all;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        o.destroyBatch_ = batch;
        o.destroying_ = true;
        all.push_back(&o);
        for (Transform* c : o.transform_->children_) {
            SceneObject& child = c->sceneObject();
            if (child.destroyBatch_ == 0) self(self, child);
        }
    };
    // The whole subtree is marked before any callback runs. Sync treats an object with a batch as
    // inactive, so the SyncObject pass only disables what is live and awakes nothing.
    collect(collect, root);
    HierarchyChanged();
    // Nothing in `all` can be freed by the callbacks below: a nested destroy of a member returns
    // at once, and no object can be parented under a member any more.
    for (SceneObject* o : all) SyncObject(*o);  // OnDisable
    for (SceneObject* o : all) {
        ++o->iterating_;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c) continue;
            // Makes a nested DestroyComponentNow on this component return at once.
            c->destroying_ = true;
            Behaviour* b = c->asBehaviour_;
            // A behaviour that never had Awake gets no OnDestroy, so the two callbacks stay
            // paired.
            if (!b || !b->awoken_) continue;
            b->StopRoutinesForLifecycle();
            Guarded(*b, b->life_, [&] { b->OnDestroy(); });
        }
        EndIterating(*o);
    }
    // Detached only after the callbacks, so OnDisable and OnDestroy still see the root in its
    // place in the hierarchy.
    RemoveRoot(*root.transform_);
    for (SceneObject* o : all) FreeObject(*o, batch);
    HierarchyChanged();
}

void Runtime::FreeObject(SceneObject& go, std::uint64_t batch) {
    for (Transform* c : go.transform_->children_)
        if (c->sceneObject().destroyBatch_ != batch) c->parent_ = nullptr;  // its own batch detaches it
    // The components' lives end before any of them is freed, so a destructor cannot reach a
    // half-destroyed neighbour through a handle.
    for (auto& c : go.components_)
        if (c) EndLife(*c->life_);
    EndLife(*go.life_);
    Scene& scene = *go.scene_;
    const std::size_t index = go.sceneIndex_;
    // Removal by swapping with the last entry: taking index 1 out of five moves object 4 into slot
    // 1 and sets its sceneIndex_ to 1. The object itself is freed when owned leaves scope, after
    // the scene's list is consistent again.
    std::unique_ptr<SceneObject> owned = std::move(scene.objects_[index]);
    if (index + 1 != scene.objects_.size()) {
        scene.objects_[index] = std::move(scene.objects_.back());
        scene.objects_[index]->sceneIndex_ = index;
    }
    scene.objects_.pop_back();
}

void Runtime::DestroyComponentNow(Component& c) {
    if (dynamic_cast<Transform*>(&c)) {
        Debug::LogError("Cannot destroy the Transform of '" + c.name() + "'; destroy the game object instead", &c);
        return;
    }
    SceneObject& go = c.sceneObject();
    // An object being destroyed runs the callbacks of its components and frees them itself.
    if (c.destroying_ || go.destroyBatch_ != 0) return;
    c.destroying_ = true;
    auto life = c.life_;
    if (Behaviour* b = c.asBehaviour_) {
        if (b->live_) Disable(*b);
        if (!life->object) return;
        if (b->awoken_) {
            b->StopRoutinesForLifecycle();
            Guarded(*b, life, [&] { b->OnDestroy(); });
            // Checked before go is touched again: the callback may have destroyed the whole
            // object, and go would then refer to freed memory.
            if (!life->object) return;
        }
    }
    if (go.destroyBatch_ != 0) return;  // its object started going meanwhile and takes it along
    EndLife(*life);
    auto& comps = go.components_;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].get() != &c) continue;
        // During a walk over the components the slot is only emptied, so the indexes of that walk
        // hold; EndIterating closes the gap later.
        if (go.iterating_ > 0)
            comps[i].reset();
        else
            comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(i));
        go.NewComponentStamp();
        break;
    }
}

// Takes a transform out of its parent's children, or out of its scene's roots if it has no parent.
// Afterwards neither list holds it, so the caller must place it elsewhere or free it.
void Runtime::RemoveRoot(Transform& t) {
    HierarchyChanged();
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t.parent_ = nullptr;
        return;
    }
    auto& roots = t.sceneObject().scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), &t), roots.end());
}

void Runtime::MoveHierarchy(SceneObject& root, Scene& to) {
    // Hands ownership from one scene to the other without moving the objects in memory, so
    // pointers and Refs to them stay valid. Root lists are left to the caller.
    auto move = [&](auto& self, SceneObject& o) -> void {
        if (o.scene_ != &to) {
            Scene& from = *o.scene_;
            const std::size_t index = o.sceneIndex_;
            std::unique_ptr<SceneObject> owned = std::move(from.objects_[index]);
            if (index + 1 != from.objects_.size()) {
                from.objects_[index] = std::move(from.objects_.back());
                from.objects_[index]->sceneIndex_ = index;
            }
            from.objects_.pop_back();
            o.scene_ = &to;
            o.sceneIndex_ = to.objects_.size();
            to.objects_.push_back(std::move(owned));
        }
        for (Transform* c : o.transform_->children_) self(self, c->sceneObject());
    };
    move(move, root);
    HierarchyChanged();
}

void Runtime::KeepAcrossSceneLoads(SceneObject& go) {
    SceneObject& root = go.transform_->root().sceneObject();
    Scene& keep = DontDestroyScene();
    if (root.scene_ == &keep || root.destroyBatch_ != 0) return;
    // Must come before MoveHierarchy, because RemoveRoot finds the root list through scene_, which
    // still has to name the old scene.
    RemoveRoot(*root.transform_);
    keep.roots_.push_back(root.transform_);
    MoveHierarchy(root, keep);
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& Runtime::ActiveScene() {
    // Made on first need, so objects created before any load have a scene to live in.
    if (!active_) {
        scenes_.push_back(std::make_unique<Scene>(Scene::Key{}, standInName_, nextSceneHandle_++));
        active_ = scenes_.back().get();
        HierarchyChanged();
    }
    return *active_;
}

Scene& Runtime::CreateScene(std::string name) {
    ActiveScene();  // the stand-in stays active until a real load
    scenes_.push_back(std::make_unique<Scene>(Scene::Key{}, std::move(name), nextSceneHandle_++));
    HierarchyChanged();
    return *scenes_.back();
}

Scene& Runtime::DontDestroyScene() {
    // Held apart from scenes_, so a Single load, which replaces that list, leaves these objects
    // alone. FindScene and SetActive do not see it either.
    if (!keptAcrossLoads_) {
        keptAcrossLoads_ = std::make_unique<Scene>(Scene::Key{}, "KeepAcrossSceneLoads", nextSceneHandle_++);
        HierarchyChanged();
    }
    return *keptAcrossLoads_;
}

Scene* Runtime::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

bool Runtime::SetActive(Scene& scene) {
    for (auto& s : scenes_) {
        if (s.get() != &scene) continue;
        active_ = s.get();
        return true;
    }
    Debug::LogError("SceneManager::SetActiveScene: scene '" + scene.name() + "' is not loaded");
    return false;
}

void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    // Registering a known name again replaces its builder but keeps its build index. The name is
    // copied here before the next line moves it away.
    if (!builders_.contains(name)) buildOrder_.push_back(name);
    builders_[std::move(name)] = std::move(builder);
}

std::string Runtime::BuildName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= BuildCount()) return {};
    return buildOrder_[static_cast<std::size_t>(buildIndex)];
}

const SceneBuilder* Runtime::FindBuilder(std::string_view name) const {
    auto it = builders_.find(name);
    return it == builders_.end() ? nullptr : &it->second;
}

bool Runtime::LoadPending() const {
    return std::any_of(sceneRequests_.begin(), sceneRequests_.end(), [](const SceneRequest& r) { return !r.unload; });
}

void Runtime::RequestLoad(std::string name, SceneBuilder builder) {
    // Outside a frame nothing is walking the lists, so the load happens before this returns.
    // Inside one it waits until Step has run them.
    if (!inFrame_) {
        LoadNow(std::move(name), std::move(builder));
        return;
    }
    // A later synchronous load in the same frame replaces an earlier one: only the last would stay.
    std::erase_if(sceneRequests_,
                  [](const SceneRequest& r) { return !r.unload && !r.op && r.mode == SceneLoadMode::Single; });
    sceneRequests_.push_back({false, SceneLoadMode::Single, std::move(name), std::move(builder), 0, nullptr});
}

SceneOperation Runtime::RequestLoadAsync(std::string name, SceneBuilder builder, SceneLoadMode mode) {
    auto op = std::make_shared<SceneOperationState>();
    // Queued even outside a frame, so it completes during a later Step.
    sceneRequests_.push_back({false, mode, std::move(name), std::move(builder), 0, op});
    return SceneOperation(op);
}

SceneOperation Runtime::RequestUnload(const Scene* scene, std::string_view label) {
    auto op = std::make_shared<SceneOperationState>();
    if (!scene) {
        Debug::LogError("SceneManager::UnloadSceneAsync: no loaded scene " + std::string(label));
        op->Finish(false);
    } else {
        // The scene is remembered by handle, since it may be gone when the request runs and
        // another scene may bear the same name.
        sceneRequests_.push_back({true, SceneLoadMode::Single, scene->name(), {}, scene->handle(), op});
    }
    return SceneOperation(op);
}

void Runtime::ReloadActive() {
    Scene& active = ActiveScene();
    // Name and builder are passed as copies, because the load may destroy the scene they come
    // from.
    RequestLoad(active.name(), active.builder_);
}

void Runtime::RunSceneRequests() {
    // Requests made while these run (by an Awake of a loaded scene) wait for the next frame's end.
    auto requests = std::move(sceneRequests_);
    sceneRequests_.clear();
    for (auto& r : requests) {
        if (r.unload) {
            UnloadNow(r);
            continue;
        }
        LoadNow(r.name, std::move(r.builder), r.mode);
        if (r.op) r.op->Finish(true);
    }
}

void Runtime::UnloadNow(const SceneRequest& request) {
    auto it =
        std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s->handle() == request.sceneHandle; });
    if (it == scenes_.end()) {
        Debug::LogError("SceneManager::UnloadSceneAsync: scene '" + request.name + "' is no longer loaded");
        request.op->Finish(false);
        return;
    }
    // One scene must remain, because the active scene falls back to the first one left in the
    // list.
    if (scenes_.size() == 1) {
        Debug::LogError("SceneManager::UnloadSceneAsync: '" + request.name + "' is the only loaded scene; it stays");
        request.op->Finish(false);
        return;
    }
    // Out of the list first, so objects created while it goes land in a scene that stays.
    std::unique_ptr<Scene> scene = std::move(*it);
    scenes_.erase(it);
    HierarchyChanged();
    if (active_ == scene.get()) active_ = scenes_.front().get();
    DestroyScene(*scene);
    request.op->Finish(true);
}

void Runtime::LoadNow(std::string name, SceneBuilder builder, SceneLoadMode mode) {
    const bool first = !firstSceneLoaded_;
    if (first) {
        // Set before the hooks run, so a load started by a hook does not count as the first one
        // again.
        firstSceneLoaded_ = true;
        RunLoadHooks(LoadHookPoint::BeforeFirstScene);
    }
    auto fresh = std::make_unique<Scene>(Scene::Key{}, name, nextSceneHandle_++);
    Scene* scene = fresh.get();
    // Kept so that ReloadActive can build the scene again.
    scene->builder_ = builder;
    if (auto at = std::find(buildOrder_.begin(), buildOrder_.end(), name); at != buildOrder_.end())
        scene->buildIndex_ = static_cast<int>(at - buildOrder_.begin());
    if (mode == SceneLoadMode::Single) {
        // The new scene is active before the old ones go, so objects created while they are destroyed
        // land in it rather than in a scene on its way out.
        auto old = std::move(scenes_);
        scenes_.clear();
        scenes_.push_back(std::move(fresh));
        active_ = scene;
        HierarchyChanged();
        for (auto& s : old) DestroyScene(*s);
        old.clear();
    } else {
        ActiveScene();  // the stand-in stays the active scene
        scenes_.push_back(std::move(fresh));
    }
    HierarchyChanged();
    {
        // Awake and OnEnable of the built objects wait until this scope closes. If the builder
        // throws, what it had already made stays in the scene and is still awoken.
        ObjectBuildScope scope;
        try {
            if (builder) builder(*scene);
        } catch (const std::exception& e) {
            Debug::LogError("Scene '" + name + "' failed to build: " + e.what());
        } catch (...) {
            Debug::LogError("Scene '" + name + "' failed to build");
        }
    }
    // Handlers may unload it again; only raise while it is still there.
    const int handle = scene->handle();
    auto loaded = [&] {
        return std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s->handle() == handle; });
    };
    try {
        if (loaded()) sceneLoaded.Raise(*scene, mode);
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
    if (first) RunLoadHooks(LoadHookPoint::AfterFirstScene);
}

SceneManager::LoadHookId Runtime::AddLoadHook(LoadHookPoint point, std::function<void()> hook) {
    const SceneManager::LoadHookId id = nextHookId_++;
    // An empty hook still gets an id but is not stored, so removing it later does nothing.
    if (hook) loadHooks_.push_back({id, point, std::move(hook)});
    return id;
}

void Runtime::RemoveLoadHook(SceneManager::LoadHookId id) {
    std::erase_if(loadHooks_, [id](const LoadHook& h) { return h.id == id; });
}

void Runtime::RunLoadHooks(LoadHookPoint point) {
    // Works on copies, so a hook may add or remove hooks; such changes take effect from the next
    // run.
    std::vector<LoadHook> hooks;
    for (auto& h : loadHooks_)
        if (h.point == point) hooks.push_back(h);
    for (auto& h : hooks) {
        try {
            h.fn();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Unknown exception in a scene load hook");
        }
    }
}

void Runtime::DestroyScene(Scene& scene) {
    scene.loaded_ = false;
    // OnDestroy callbacks may create new roots in this scene, so the sweep repeats until none are
    // left. The limit of 16 passes stops callbacks that create objects without end.
    for (int pass = 0; pass < 16 && !scene.roots_.empty(); ++pass) {
        std::vector<Ref<SceneObject>> roots;
        roots.reserve(scene.roots_.size());
        // Held as Refs because destroying one root may destroy another or move it to the kept
        // scene; the check below skips both.
        for (Transform* t : scene.roots_) roots.emplace_back(t->sceneObject());
        for (auto& r : roots)
            if (SceneObject* go = r.get())
                if (go->scene_ == &scene) DestroyObjectNow(*go);
    }
    if (!scene.roots_.empty())
        Debug::LogError("Scene '" + scene.name() + "': objects kept appearing while it was unloaded; dropped");
}

// ---------------------------------------------------------------------------------------------
// Frame

void Runtime::Step(double realDeltaSeconds) {
    if (inFrame_) {
        Debug::LogError("Application::Step: a frame is already running");
        return;
    }
    inFrame_ = true;
    // Clears the flag on any way out, including an exception that is not a std::exception.
    struct FrameEnd {
        bool& flag;
        ~FrameEnd() { flag = false; }
    } frameEnd{inFrame_};
    try {
        Time::BeginFrame(realDeltaSeconds, maximumDeltaTime);
        // Destroy() calls made between frames (a scene built outside a frame, test code) take effect
        // before anything of this frame runs, as they would have at the end of the previous one.
        RunDeferredDestruction(false);
        FrameHooks::Run(FramePhase::BeginFrame);
        RunPendingStarts();

        // Time that does not fill a step is carried over. With a step of 0.02, a frame of 0.05
        // runs two steps and leaves 0.01; the next frame of 0.05 then runs three.
        fixedAccumulator_ += Time::deltaTime();
        const double step = Time::fixedDeltaTime();
        // The tolerance keeps float rounding from losing a step (60 x 1/60 s is 50 steps of 0.02 s).
        while (fixedAccumulator_ >= step * (1.0 - 1e-5)) {
            fixedAccumulator_ -= step;
            Time::BeginFixedStep();
            RunList(kFixed);
            FrameHooks::Run(FramePhase::FixedUpdate);
            Time::EndFixedStep();
        }

        RunList(kUpdate);
        FrameHooks::Run(FramePhase::Update);
        RunList(kLate);
        FrameHooks::Run(FramePhase::LateUpdate);
        FrameHooks::Run(FramePhase::Gui);
        RunList(kGui);
        // End-of-frame waits see this frame's destroyed objects as gone; what they destroy goes too.
        RunDeferredDestruction(true);
        FrameHooks::Run(FramePhase::EndOfFrame);
        RunDeferredDestruction(false);
        // Scenes change last, once the lists and hooks of this frame are done. The sweep after it
        // takes what the loads and unloads passed to Destroy().
        if (!sceneRequests_.empty()) {
            RunSceneRequests();
            RunDeferredDestruction(false);
        }
    } catch (const std::exception& e) {
        // An exception inside a fixed step skips EndFixedStep above, and Time would otherwise stay
        // in the fixed step after this frame.
        if (Time::inFixedTimeStep()) Time::EndFixedStep();
        Debug::LogException(e);
    }
    // Cleared before the quit callbacks, so they run as code outside a frame.
    inFrame_ = false;
    if (quitRequested && !quitting) RaiseQuit();
}

// Takes a snapshot of Refs, so the callers can run callbacks that destroy or add behaviours while
// they loop.
std::vector<Ref<Behaviour>> Runtime::ActiveBehaviours() {
    std::vector<Ref<Behaviour>> out;
    ForEachObject(true, [&](SceneObject& go) {
        if (!go.activeInHierarchy_ || go.destroyBatch_ != 0) return;
        for (auto& c : go.components_)
            if (c && c->asBehaviour_ && c->asBehaviour_->awoken_) out.emplace_back(*c->asBehaviour_);
    });
    return out;
}

void Runtime::Quit() {
    quitRequested = true;
    // During a frame only the request is recorded, and Step raises it at the end.
    if (!inFrame_ && !quitting) RaiseQuit();
}

void Runtime::RaiseQuit() {
    // Set first, so a Quit() from one of the callbacks does not raise the event again.
    quitting = true;
    for (auto& ref : ActiveBehaviours())
        if (Behaviour* b = ref.get()) Guarded(*b, b->life_, [&] { b->OnApplicationQuit(); });
    auto handlers = quitHandlers;  // a handler may remove itself
    for (auto& [id, handler] : handlers) {
        try {
            handler();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

void Runtime::RaiseFocus(bool value) {
    if (focused == value) return;
    // Stored before the callbacks, so they read the new value, and setting the same value again
    // raises nothing.
    focused = value;
    for (auto& ref : ActiveBehaviours())
        if (Behaviour* b = ref.get()) Guarded(*b, b->life_, [&] { b->OnApplicationFocus(value); });
}

void Runtime::RaisePause(bool value) {
    if (paused == value) return;
    paused = value;
    for (auto& ref : ActiveBehaviours())
        if (Behaviour* b = ref.get()) Guarded(*b, b->life_, [&] { b->OnApplicationPause(value); });
}

void Runtime::Shutdown() {
    if (inFrame_) {
        Debug::LogError("Application::Shutdown: not during a frame");
        return;
    }
    for (auto& s : scenes_) DestroyScene(*s);
    if (keptAcrossLoads_) DestroyScene(*keptAcrossLoads_);
    // Objects created by OnDestroy callbacks above went into these scenes; one more sweep.
    for (auto& s : scenes_) DestroyScene(*s);
    scenes_.clear();
    keptAcrossLoads_.reset();
    HierarchyChanged();
    active_ = nullptr;
    pendingDestroy_.clear();
    delayedDestroy_.clear();
    pendingStart_.clear();
    for (auto& l : lists_) l.clear();
}

void Runtime::Reset(std::string standInSceneName) {
    if (inFrame_) {
        Debug::LogError("Application::ResetForTests: not during a frame");
        return;
    }
    // Runs first because its OnDestroy callbacks may still queue loads or add hooks, which the
    // lines below then clear. The counters for scene handles, hook ids and batches are not reset,
    // so an old handle cannot match a new scene.
    Shutdown();
    buildObjects_.clear();
    buildDepth_ = 0;
    builders_.clear();
    buildOrder_.clear();
    standInName_ = std::move(standInSceneName);
    sceneRequests_.clear();
    loadHooks_.clear();
    firstSceneLoaded_ = false;
    sceneLoaded.Clear();
    fixedAccumulator_ = 0.0;
    maximumDeltaTime = 1.0f / 3.0f;
    quitRequested = quitting = false;
    focused = true;
    paused = false;
    quitHandlers.clear();
    persistentDataPath.clear();
    dataPath.clear();
    temporaryCachePath.clear();
    streamingAssetsPath.clear();
    batchMode = false;
    platform = DevicePlatform::Desktop;
    identifier = "com.vorlgames.tollmere";
    version = "1.0.0";
    productName = "Tollmere";
    Time::Reset();
}

// ---------------------------------------------------------------------------------------------

void CollectComponents(bool includeInactive, bool firstOnly, void* (*cast)(Component*), std::vector<void*>& out) {
    // Pre-order; below an inactive object everything is inactive, so an active-only search skips it whole.
    auto visit = [&](auto& self, Transform& t) -> void {
        if (firstOnly && !out.empty()) return;
        SceneObject& go = t.sceneObject();
        if (!includeInactive && !go.activeInHierarchy()) return;
        // A component of an object on its way out is not reported, but the walk still goes on to
        // its children.
        if (!go.IsBeingDestroyed()) {
            for (int i = 0, n = go.componentCount(); i < n; ++i) {
                if (void* p = cast(go.GetComponentAt(i))) {
                    out.push_back(p);
                    if (firstOnly) return;
                }
            }
        }
        for (Transform* c : t.children()) self(self, *c);
    };
    Runtime::Get().ForEachRoot([&](Transform& root) { visit(visit, root); });
}

}  // namespace Engine::detail
