#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Engine {

class Object;

namespace detail {
struct BoundWait;

// Shared between an object and every handle to it; `object` is cleared when the object is destroyed,
// before its memory goes, so a handle can never reach a dead object.
struct Life {
    Object* object = nullptr;
    // Coroutines of the object's members suspended right now; they end with it (Task.h).
    BoundWait* boundWaits = nullptr;
};
const std::shared_ptr<Life>& LifeOf(const Object& object);
// Components tell where their memory lies, so that a coroutine member of a helper the component
// holds by value can be bound to the component: the life of the live object whose memory holds
// [address, address + size), or none. Any thread.
void RememberMemory(const void* start, std::size_t size, const std::shared_ptr<Life>& life);
void ForgetMemory(const void* start);
std::shared_ptr<Life> LifeHolding(const void* address, std::size_t size);
// The object is gone: handles read none and its suspended member coroutines end without resuming.
void EndLife(Life& life) noexcept;
[[noreturn]] void ThrowDestroyedObject();
}  // namespace detail

// Thrown when a handle to a destroyed (or never set) object is dereferenced.
class DestroyedObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Weak handle to a scene object, a component, or a component seen through an interface it implements.
// It reads as none (false, nullptr) once the target is destroyed. Main thread only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }
    Ref(T& target) { Assign(&target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

    // The target, or nullptr once it is destroyed.
    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    // Same target seen as another type (a subclass or an interface); none when it is not one.
    template <class U>
    Ref<U> As() const {
        Ref<U> r;
        if (T* p = get()) {
            if (U* u = dynamic_cast<U*>(p)) {
                r.life_ = life_;
                r.ptr_ = u;
            }
        }
        return r;
    }

    void Reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    // True when the handle was set and its target has been destroyed since.
    bool IsDestroyed() const { return life_ && !life_->object; }

    // Destroyed targets compare equal to none, as every other empty handle does.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class Ref;

    void Assign(T* target) {
        if (!target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>)
            object = target;
        else
            object = dynamic_cast<const Object*>(target);
        if (!object) return;
        life_ = detail::LifeOf(*object);
        if (!life_->object) {
            life_.reset();
            return;
        }
        ptr_ = target;
    }
    T* Checked() const {
        T* p = get();
        if (!p) detail::ThrowDestroyedObject();
        return p;
    }

    std::shared_ptr<const detail::Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace Engine
