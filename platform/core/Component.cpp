/*
 * Binds a component to its object while it is being constructed, and answers name, tag and
 * transform by asking that object, so the component holds no copies that could go stale.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"

#include <stdexcept>

namespace Engine {

Component::Component() : sceneObject_(detail::ConstructingOwner::Take()) {
    // Throwing here, in the base, keeps a derived constructor's body from running without an
    // owner.
    if (!sceneObject_) throw std::logic_error("Components are created with SceneObject::AddComponent");
}

Component::~Component() {
    if (memoryStart_) detail::ForgetMemory(memoryStart_);
}

Transform& Component::transform() const { return sceneObject_->transform(); }
const std::string& Component::name() const { return sceneObject_->name(); }
void Component::SetName(std::string_view name) { sceneObject_->SetName(name); }
const std::string& Component::tag() const { return sceneObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return sceneObject_->CompareTag(tag); }

}  // namespace Engine
