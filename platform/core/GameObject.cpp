/*
 * Creates scene objects through the runtime, builds each with its Transform as the first
 * component, and answers lookups by path, tag and index. While a component is built, its owner is
 * published in a thread-local slot that the component can claim once. Activation and attachment
 * are handed to the runtime, which all objects share. Searches leave out objects that are inactive
 * or already belong to a destroy batch, and component slots may be null, so readers of the list
 * skip those.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Debug.h"
#include "platform/core/ObjectRuntime.h"

namespace Engine {

namespace detail {
namespace {
// One slot per thread, so constructions on different threads cannot claim each other's owner.
thread_local GameObject* constructingOwner = nullptr;
}
// Remembers the outer owner, so building an object inside another component's construction
// restores the slot afterwards. Scopes must end in reverse order, as locals do.
ConstructingOwner::ConstructingOwner(GameObject& owner) : previous_(constructingOwner) { constructingOwner = &owner; }
ConstructingOwner::~ConstructingOwner() { constructingOwner = previous_; }
GameObject* ConstructingOwner::Take() {
    GameObject* owner = constructingOwner;
    constructingOwner = nullptr;  // members and bases of the component must not claim it again
    return owner;
}
}  // namespace detail

GameObject& GameObject::Create(std::string_view name) {
    auto& rt = detail::Runtime::Get();
    return rt.CreateObject(name, rt.SceneForNewObjects());
}

GameObject& GameObject::Create(std::string_view name, Scene& scene) { return detail::Runtime::Get().CreateObject(name, scene); }

GameObject& GameObject::Create(std::string_view name, Transform& parent) {
    GameObject& go = detail::Runtime::Get().CreateObject(name, parent.gameObject().scene());
    // The new object was created in the parent's scene first, so parenting does not have to move
    // it between scenes.
    go.transform().SetParent(&parent, false);
    return go;
}

GameObject& GameObject::CreateWith(std::string_view name, Transform* parent, TransformFactory makeTransform) {
    auto& rt = detail::Runtime::Get();
    // Without a parent the runtime's scene for new objects is used; with one, the parent's scene
    // decides.
    GameObject& go = rt.CreateObject(name, parent ? parent->gameObject().scene() : rt.SceneForNewObjects(), makeTransform);
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

GameObject::GameObject(Key, std::string_view name, Scene& scene, TransformFactory makeTransform) : name_(name), scene_(&scene) {
    // Must be in place before the Transform is made, and stay until it is built, because the
    // factory takes no owner argument.
    detail::ConstructingOwner owner(*this);
    auto transform = makeTransform ? makeTransform() : std::make_unique<Transform>();
    // The raw pointer is a shortcut to the component owned by the list; it is taken before the
    // move empties the unique_ptr.
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Components go in reverse order of adding; the Transform, added first, last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("Layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31", this);
        return;
    }
    // Out-of-range layers have returned above, so a bad call keeps the previous layer.
    layer_ = layer;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // An object already in a destroy batch just records the flag; no activation change is passed
    // on.
    if (destroyBatch_ == 0) detail::Runtime::Get().RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) { detail::Runtime::Get().Attach(*this, std::move(component)); }

int GameObject::componentCount() const {
    int n = 0;
    // Counts filled slots, so it can be smaller than the list.
    for (const auto& c : components_)
        if (c) ++n;
    return n;
}

Component* GameObject::GetComponentAt(int index) const {
    if (index < 0) return nullptr;
    for (const auto& c : components_) {
        if (!c) continue;
        // The index counts down on filled slots alone, which matches componentCount: valid indices
        // run from 0 to that count minus 1.
        if (index-- == 0) return c.get();
    }
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) {
    if (path.empty()) return nullptr;
    bool fromRoot = path.front() == '/';
    if (fromRoot) path.remove_prefix(1);
    std::string_view first = path.substr(0, path.find('/'));
    // "Root/Mid/Leaf" splits into "Root" and "Mid/Leaf". A path without a slash leaves this empty,
    // and the object itself is the answer.
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    GameObject* found = nullptr;
    detail::Runtime::Get().ForEachObject(true, [&](GameObject& go) {
        // The callback cannot stop the walk, so once something is found it ignores the remaining
        // objects and the first match stands.
        if (found || !go.activeInHierarchy_ || go.destroyBatch_ != 0 || go.name_ != first) return;
        if (fromRoot && go.transform_->parent_) return;
        if (rest.empty()) {
            found = &go;
            return;
        }
        // If this object has no such descendant, found stays null and another object of the same
        // name gets its chance.
        Transform* t = go.transform_->Find(rest);
        if (t && t->gameObject().activeInHierarchy_) found = &t->gameObject();
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    detail::Runtime::Get().ForEachObject(true, [&](GameObject& go) {
        if (!found && go.activeInHierarchy_ && go.destroyBatch_ == 0 && go.tag_ == tag) found = &go;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    detail::Runtime::Get().ForEachObject(true, [&](GameObject& go) {
        // The same filter as FindWithTag, but every match is kept, in walk order.
        if (go.activeInHierarchy_ && go.destroyBatch_ == 0 && go.tag_ == tag) found.push_back(&go);
    });
    return found;
}

}  // namespace Engine
