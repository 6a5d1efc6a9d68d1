#include "platform/core/Component.h"

#include "platform/core/GameObject.h"

#include <stdexcept>

namespace Engine {

Component::Component() : gameObject_(detail::ConstructingOwner::Take()) {
    if (!gameObject_) throw std::logic_error("Components are created with GameObject::AddComponent");
}

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
void Component::SetName(std::string_view name) { gameObject_->SetName(name); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

}  // namespace Engine
