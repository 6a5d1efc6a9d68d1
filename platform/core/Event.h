#pragma once

// A multicast event.
//
//   Event<float> AfterRestoreFocus;
//   auto token = AfterRestoreFocus.Add([](float seconds) { ... });   // Remove(token)
//   AfterRestoreFocus.Remove(this, &Clock::OnRestore);               // remove then add,
//   AfterRestoreFocus.Add(this, &Clock::OnRestore);                  // so it is attached once
//   AfterRestoreFocus.Raise(61.0f);
//
// Raising calls the handlers present when the raise began, in the order they were added.
// A handler removed during a raise (itself or another) is not called again in that raise;
// handlers added during a raise wait for the next one. Removing something never added does
// nothing; raising with no handlers does nothing. An exception from a handler propagates to
// the raiser and the remaining handlers of that raise are skipped, as with a multicast
// delegate; callers that must not fail catch around Raise. Adding and removing are atomic
// (any thread); handlers run on the raising thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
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
        requires std::is_base_of_v<C, Obj>
    EventToken Add(Obj* object, R (C::*method)(P...)) {
        C* target = object;
        return Insert([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
                      Detail::MethodKey::Of(target, method));
    }
    template <class Obj, class C, class R, class... P>
        requires std::is_base_of_v<C, Obj>
    EventToken Add(Obj* object, R (C::*method)(P...) const) {
        const C* target = object;
        return Insert([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
                      Detail::MethodKey::Of(target, method));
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
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            if (entries_.empty()) return;
            snapshot = entries_;
        }
        for (const auto& entry : snapshot)
            if (!entry->removed.load(std::memory_order_acquire)) entry->handler(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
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
        std::atomic<bool> removed{false};
    };

    EventToken Insert(Handler handler, Detail::MethodKey key) {
        auto entry = std::make_shared<Entry>();
        entry->token = Detail::nextEventToken.fetch_add(1, std::memory_order_relaxed);
        entry->handler = std::move(handler);
        entry->key = key;
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        return entry->token;
    }

    template <class Pred>
    bool RemoveWhere(Pred pred) {
        std::shared_ptr<Entry> removed;  // released after the lock
        std::lock_guard lock(mutex_);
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
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace Engine
