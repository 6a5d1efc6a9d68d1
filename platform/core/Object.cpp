#include "platform/core/Object.h"

#include "platform/core/ObjectRuntime.h"
#include "platform/core/Task.h"

namespace Engine {

namespace detail {
const std::shared_ptr<Life>& LifeOf(const Object& object) { return object.life_; }
void EndLife(Life& life) noexcept {
    life.object = nullptr;
    // Ending a coroutine unlinks its wait; nothing new can bind to a dead object.
    while (BoundWait* wait = life.boundWaits) {
        wait->Unlink();
        wait->EndForOwner();
    }
}
void ThrowDestroyedObject() { throw DestroyedObjectError("The object behind this reference has been destroyed or was never set"); }
}  // namespace detail

Object::Object() : life_(std::make_shared<detail::Life>()), instanceId_(detail::Runtime::Get().NextInstanceId()) {
    life_->object = this;
}

// Whatever path freed it, no handle may reach it afterwards.
Object::~Object() { detail::EndLife(*life_); }

void Object::Destroy(Object* target, float delaySeconds) {
    if (target) detail::Runtime::Get().ScheduleDestroy(*target, delaySeconds);
}

void Object::DestroyAtOnce(Object* target) {
    if (target) detail::Runtime::Get().DestroyNow(*target);
}

void Object::KeepAcrossSceneLoads(Object* target) {
    if (!target) return;
    if (auto* go = dynamic_cast<SceneObject*>(target))
        detail::Runtime::Get().KeepAcrossSceneLoads(*go);
    else if (auto* c = dynamic_cast<Component*>(target))
        detail::Runtime::Get().KeepAcrossSceneLoads(c->sceneObject());
}

}  // namespace Engine
