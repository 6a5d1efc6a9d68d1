/*
 * Builds scene objects through the shared runtime and gives each one a transform as its first
 * component. The owner of a component under construction travels in a per-thread slot, because the
 * component's constructor is not handed it directly. Adding a component ends in the runtime, which
 * takes ownership of it. Searches walk the runtime's objects and pass over those that are inactive
 * in the hierarchy or already in a destroy batch.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Debug.h"
#include "platform/core/ObjectRuntime.h"

namespace Engine {

namespace detail {
namespace {
thread_local SceneObject* constructingOwner = nullptr;
}
// Saves the previous owner so that scopes can nest: a component whose constructor creates another
// object gets the outer slot value back when the inner scope ends.
ConstructingOwner::ConstructingOwner(SceneObject& owner) : previous_(constructingOwner) { constructingOwner = &owner; }
ConstructingOwner::~ConstructingOwner() { constructingOwner = previous_; }
SceneObject* ConstructingOwner::Take() {
    SceneObject* owner = constructingOwner;
    constructingOwner = nullptr;  // members and bases of the component must not claim it again
    return owner;
}
}  // namespace detail

SceneObject& SceneObject::Create(std::string_view name) {
    auto& rt = detail::Runtime::Get();
    return rt.CreateObject(name, rt.SceneForNewObjects());
}

SceneObject& SceneObject::Create(std::string_view name, Scene& scene) {
    return detail::Runtime::Get().CreateObject(name, scene);
}

SceneObject& SceneObject::Create(std::string_view name, Transform& parent) {
    // The child starts in its parent's scene, so the parenting below never has to move it between
    // scenes.
    SceneObject& go = detail::Runtime::Get().CreateObject(name, parent.sceneObject().scene());
    go.transform().SetParent(&parent, false);
    return go;
}

SceneObject& SceneObject::CreateWith(std::string_view name, Transform* parent, TransformFactory makeTransform) {
    auto& rt = detail::Runtime::Get();
    SceneObject& go =
        rt.CreateObject(name, parent ? parent->sceneObject().scene() : rt.SceneForNewObjects(), makeTransform);
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

SceneObject& SceneObject::Create(std::string_view name, Transform* parent, Scene& scene,
                                 TransformFactory makeTransform) {
    // A given parent decides the scene, and `scene` counts only for roots.
    SceneObject& go =
        detail::Runtime::Get().CreateObject(name, parent ? parent->sceneObject().scene() : scene, makeTransform);
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

SceneObject::SceneObject(Key, std::string_view name, Scene& scene, TransformFactory makeTransform)
    : name_(name), scene_(&scene) {
    // Must be in place before the transform is made, since the transform is a component too and
    // claims its owner while being constructed.
    detail::ConstructingOwner owner(*this);
    auto transform = makeTransform ? makeTransform() : std::make_unique<Transform>();
    transform_ = transform.get();
    components_.push_back(std::move(transform));
    NewComponentStamp();
}

// Stamps come from one counter shared by all objects and start at 1, so 0 is never handed out.
void SceneObject::NewComponentStamp() {
    static std::uint64_t last = 0;  // main thread only
    componentStamp_ = ++last;
    detail::Runtime::Get().HierarchyChanged();
}

SceneObject::~SceneObject() {
    // Components go in reverse order of adding; the Transform, added first, last.
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("Layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31", this);
        return;
    }
    // An unchanged layer returns early, so the transform's observer hears of real changes only.
    if (layer_ == layer) return;
    layer_ = layer;
    transform_->NotifyObserver();
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // An object already in a destroy batch keeps the new flag, but its active state is not
    // refreshed.
    if (destroyBatch_ == 0) detail::Runtime::Get().RefreshActive(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> component, const void* memoryStart, std::size_t size) {
    component->memoryStart_ = memoryStart;
    // Has to come before the move below, which leaves `component` empty.
    detail::RememberMemory(memoryStart, size, detail::LifeOf(*component));
    detail::Runtime::Get().Attach(*this, std::move(component));
}

int SceneObject::componentCount() const {
    int n = 0;
    // Removal during a walk leaves null holes, so the vector's size can exceed the number of live
    // components.
    for (const auto& c : components_)
        if (c) ++n;
    return n;
}

Component* SceneObject::GetComponentAt(int index) const {
    if (index < 0) return nullptr;
    for (const auto& c : components_) {
        if (!c) continue;
        // Only live components count down the index: with Transform, hole, A, index 1 becomes 0 at
        // the Transform, skips the hole and returns A.
        if (index-- == 0) return c.get();
    }
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) {
    if (path.empty()) return nullptr;
    bool fromRoot = path.front() == '/';
    if (fromRoot) path.remove_prefix(1);
    // "/Root/Child/Leaf" gives first "Root" and rest "Child/Leaf". "Root/" leaves rest empty and
    // so finds Root itself.
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    SceneObject* found = nullptr;
    detail::Runtime::Get().ForEachObject(true, [&](SceneObject& go) {
        // The walk has no early exit, so once something is found the remaining calls return here.
        if (found || !go.activeInHierarchy_ || go.destroyBatch_ != 0 || go.name_ != first) return;
        if (fromRoot && go.transform_->parent_) return;
        if (rest.empty()) {
            found = &go;
            return;
        }
        // When the rest of the path fails under one object, later objects with the same first name
        // still get their turn.
        Transform* t = go.transform_->Find(rest);
        if (t && t->sceneObject().activeInHierarchy_) found = &t->sceneObject();
    });
    return found;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    detail::Runtime::Get().ForEachObject(true, [&](SceneObject& go) {
        if (!found && go.activeInHierarchy_ && go.destroyBatch_ == 0 && go.tag_ == tag) found = &go;
    });
    return found;
}

std::vector<SceneObject*> SceneObject::FindSceneObjectsWithTag(std::string_view tag) {
    std::vector<SceneObject*> found;
    detail::Runtime::Get().ForEachObject(true, [&](SceneObject& go) {
        if (go.activeInHierarchy_ && go.destroyBatch_ == 0 && go.tag_ == tag) found.push_back(&go);
    });
    return found;
}

}  // namespace Engine
