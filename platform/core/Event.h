#pragma once

// A multicast event.
//
//   Event<float> AfterRestoreFocus;
//   auto token = AfterRestoreFocus.Add([](float seconds) { ... });   // Remove(token)
//   AfterRestoreFocus.Remove(this, &Clock::OnRestore);               // remove then add,
//   AfterRestoreFocus.Add(this, &Clock::OnRestore);                  // so it is attached once
//   AfterRestoreFocus.Raise(61.0f);
//   auto t = AfterRestoreFocus.Add(this, [this](float s) { ... });  // owner-bound lambda
//
// A handler of an Engine::Object (object + member function, or a callable added with its owning
// object first) holds that object weakly: once it is destroyed the handler is skipped and dropped,
// so a missed unsubscribe is harmless. Other objects are held by plain pointer.
//
// Raising calls the handlers present when the raise began, in the order they were added.
// A handler removed during a raise (itself or another) is not called again in that raise;
// handlers added during a raise wait for the next one. Removing something never added does
// nothing; raising with no handlers does nothing. An exception from a handler propagates to
// the raiser and the remaining handlers of that raise are skipped, as with a multicast
// delegate; callers that must not fail catch around Raise. Adding and removing are atomic
// (any thread); handlers run on the raising thread. Events with handlers of engine objects are
// raised on the main thread, where those objects live and die.

#include "platform/core/Ref.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <concepts>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine {

using EventToken = std::uint64_t;

namespace Detail {
inline std::atomic<EventToken> nextEventToken{1};

// Member-function pointers compared by type and bytes, so one method of one object has one key.
struct MethodKey {
    const void* object = nullptr;
    const std::type_info* type = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};

    template <class M>
    static MethodKey Of(const void* object, M method) {
        static_assert(sizeof(M) <= sizeof(bytes), "unexpected member function pointer size");
        MethodKey key;
        key.object = object;
        key.type = &typeid(M);
        std::memcpy(key.bytes.data(), &method, sizeof(M));
        return key;
    }
    bool operator==(const MethodKey& other) const {
        return object == other.object && type && other.type && *type == *other.type && bytes == other.bytes;
    }
};

// The life of the handler's object when it is an Engine::Object, else null (held by pointer).
template <class C>
std::shared_ptr<const detail::Life> LifeIfObject(const C* target) {
    if constexpr (std::is_base_of_v<Object, C>)
        return target ? detail::LifeOf(*target) : nullptr;
    else
        return nullptr;
}
}  // namespace Detail

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&& other) noexcept {
        std::lock_guard lock(other.mutex_);
        entries_ = std::move(other.entries_);
        other.entries_.clear();
    }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            std::scoped_lock lock(mutex_, other.mutex_);
            entries_ = std::move(other.entries_);
            other.entries_.clear();
        }
        return *this;
    }

    // Returns the token that removes this handler; an empty handler adds nothing and gives 0.
    EventToken Add(Handler handler) {
        if (!handler) return 0;
        return Insert(std::move(handler), {});
    }

    // Object and member function: removable with the same pair. Obj may be derived from the
    // method's class.
    template <class Obj, class C, class R, class... P>
    requires std::is_base_of_v<C, Obj> EventToken Add(Obj* object, R (C::*method)(P...)) {
        C* target = object;
        return Insert([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
                      Detail::MethodKey::Of(target, method), Detail::LifeIfObject(object));
    }
    template <class Obj, class C, class R, class... P>
    requires std::is_base_of_v<C, Obj> EventToken Add(Obj* object, R (C::*method)(P...) const) {
        const C* target = object;
        return Insert([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
                      Detail::MethodKey::Of(target, method), Detail::LifeIfObject(object));
    }

    // A callable that belongs to `owner` (typically a lambda capturing `this`): skipped and dropped
    // once the owner is destroyed. Removable by its token; a null owner or empty callable adds nothing.
    template <class Owner, class F>
    requires std::is_base_of_v<Object, Owner> && std::invocable<F&, Args...> &&
        (!std::is_member_function_pointer_v<std::decay_t<F>>)EventToken Add(Owner* owner, F&& handler) {
        Handler h(std::forward<F>(handler));
        if (!owner || !h) return 0;
        return Insert(std::move(h), {}, Detail::LifeIfObject(owner));
    }

    bool Remove(EventToken token) {
        if (token == 0) return false;
        return RemoveWhere([token](const Entry& e) { return e.token == token; });
    }

    // Removes the most recently added match, as removing a delegate does.
    template <class Obj, class C, class R, class... P>
    requires std::is_base_of_v<C, Obj>
    bool Remove(Obj* object, R (C::*method)(P...)) {
        const C* target = object;
        auto key = Detail::MethodKey::Of(target, method);
        return RemoveWhere([&key](const Entry& e) { return e.key == key; });
    }
    template <class Obj, class C, class R, class... P>
    requires std::is_base_of_v<C, Obj>
    bool Remove(Obj* object, R (C::*method)(P...) const) {
        const C* target = object;
        auto key = Detail::MethodKey::Of(target, method);
        return RemoveWhere([&key](const Entry& e) { return e.key == key; });
    }

    void Raise(Args... args) const {
        Entries snapshot, dead;
        {
            std::lock_guard lock(mutex_);
            DropDeadLocked(dead);
            if (entries_.empty()) return;
            snapshot = entries_;
        }
        bool sawDead = false;
        for (const auto& entry : snapshot) {
            if (entry->removed.load(std::memory_order_acquire)) continue;
            // Its object may have gone during this raise (an earlier handler destroyed it).
            if (entry->IsDead()) {
                sawDead = true;
                continue;
            }
            entry->handler(args...);
        }
        if (sawDead) {
            std::lock_guard lock(mutex_);
            DropDeadLocked(dead);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    std::size_t Count() const {
        Entries dead;
        std::lock_guard lock(mutex_);
        DropDeadLocked(dead);
        return entries_.size();
    }
    bool Empty() const { return Count() == 0; }
    void Clear() {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_) e->removed.store(true, std::memory_order_release);
        entries_.clear();
    }

private:
    struct Entry {
        EventToken token;
        Handler handler;
        Detail::MethodKey key;
        std::shared_ptr<const detail::Life> life;  // set when the handler belongs to an Engine::Object
        std::atomic<bool> removed{false};

        bool IsDead() const { return life && !life->object; }
    };

    EventToken Insert(Handler handler, Detail::MethodKey key, std::shared_ptr<const detail::Life> life = nullptr) {
        if (life && !life->object) return 0;  // already destroyed
        auto entry = std::make_shared<Entry>();
        entry->token = Detail::nextEventToken.fetch_add(1, std::memory_order_relaxed);
        entry->handler = std::move(handler);
        entry->key = key;
        entry->life = std::move(life);
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        return entry->token;
    }

    using Entries = std::vector<std::shared_ptr<Entry>>;

    // Handlers of destroyed objects go (another object at the same address must never match them);
    // they are moved to `dead` so they are released after the lock.
    void DropDeadLocked(Entries& dead) const {
        std::erase_if(entries_, [&dead](const std::shared_ptr<Entry>& e) {
            if (!e->IsDead()) return false;
            e->removed.store(true, std::memory_order_release);
            dead.push_back(e);
            return true;
        });
    }

    template <class Pred>
    bool RemoveWhere(Pred pred) {
        std::shared_ptr<Entry> removed;  // released after the lock
        Entries dead;
        std::lock_guard lock(mutex_);
        DropDeadLocked(dead);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (pred(**it)) {
                removed = *it;
                removed->removed.store(true, std::memory_order_release);
                entries_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    mutable std::mutex mutex_;
    mutable Entries entries_;
};

}  // namespace Engine
