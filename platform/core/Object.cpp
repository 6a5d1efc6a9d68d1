/*
 * Gives each object a shared Life record that points back to it until it ends, so code holding the
 * record can tell whether the object is still there. A locked table maps remembered memory ranges
 * to such records, which lets an address inside a range be traced to its living owner. Requests to
 * destroy or keep objects go on to the Runtime.
 */
#include "platform/core/Object.h"

#include "platform/core/ObjectRuntime.h"
#include "platform/core/Task.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace Engine {

namespace detail {
const std::shared_ptr<Life>& LifeOf(const Object& object) { return object.life_; }
void EndLife(Life& life) noexcept {
    // Cleared before the waits end, so code they run already sees the object as gone.
    life.object = nullptr;
    // Ending a coroutine unlinks its wait; nothing new can bind to a dead object.
    while (BoundWait* wait = life.boundWaits) {
        wait->Unlink();
        wait->EndForOwner();
    }
}
namespace {
struct HeldMemory {
    std::uintptr_t end;
    std::weak_ptr<Life> life;
};
std::mutex heldMutex;
std::map<std::uintptr_t, HeldMemory>& Held() {
    static auto* held = new std::map<std::uintptr_t, HeldMemory>();  // outlives objects freed at exit
    return *held;
}
}  // namespace

void RememberMemory(const void* start, std::size_t size, const std::shared_ptr<Life>& life) {
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    std::lock_guard lock(heldMutex);
    Held()[at] = {at + size, life};
}
void ForgetMemory(const void* start) {
    std::lock_guard lock(heldMutex);
    Held().erase(reinterpret_cast<std::uintptr_t>(start));
}
std::shared_ptr<Life> LifeHolding(const void* address, std::size_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::lock_guard lock(heldMutex);
    auto& held = Held();
    // upper_bound finds the first range starting after the address, so the one before it is the
    // only candidate. With a range 100 to 150, 8 bytes at 120 fit, while 8 bytes at 148 end at 156
    // and give null.
    auto it = held.upper_bound(at);
    if (it == held.begin()) return nullptr;
    --it;
    if (at + size > it->second.end) return nullptr;
    auto life = it->second.life.lock();
    // The record can outlive its object, so a successful lock alone does not prove the object is
    // alive.
    return life && life->object ? life : nullptr;
}

void ThrowDestroyedObject() {
    throw DestroyedObjectError("The object behind this reference has been destroyed or was never set");
}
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
