#pragma once

#include "platform/core/Event.h"

#include <atomic>
#include <cstddef>
#include <tuple>
#include <utility>

namespace Vantorin {

// Several events of one object behind one pointer, made together when a first handler is added to any
// of them: an object with three events that nobody watches pays one word instead of three. Each event
// is reached through a view that adds, removes and raises as Engine::Event does; the events live as
// long as the object.
template <class... Events>
class OnDemandEvents {
public:
    template <std::size_t I>
    class View {
    public:
        using Event = std::tuple_element_t<I, std::tuple<Events...>>;

        explicit View(OnDemandEvents& owner) noexcept : owner_(owner) {}

        template <class... Handler>
        ::Engine::EventToken Add(Handler&&... handler) {
            return std::get<I>(owner_.Made()).Add(std::forward<Handler>(handler)...);
        }
        template <class... Handler>
        bool Remove(Handler&&... handler) {
            Event* event = Find();
            return event && event->Remove(std::forward<Handler>(handler)...);
        }
        template <class... A>
        void Raise(A&&... args) const {
            if (const Event* event = Find()) event->Raise(std::forward<A>(args)...);
        }
        template <class... A>
        void operator()(A&&... args) const {
            Raise(std::forward<A>(args)...);
        }
        std::size_t Count() const {
            const Event* event = Find();
            return event ? event->Count() : 0;
        }
        bool Empty() const { return Count() == 0; }
        void Clear() {
            if (Event* event = Find()) event->Clear();
        }

    private:
        Event* Find() const {
            auto* all = owner_.made_.load(std::memory_order_acquire);
            return all ? &std::get<I>(*all) : nullptr;
        }

        OnDemandEvents& owner_;
    };

    OnDemandEvents() = default;
    OnDemandEvents(const OnDemandEvents&) = delete;
    OnDemandEvents& operator=(const OnDemandEvents&) = delete;
    ~OnDemandEvents() { delete made_.load(std::memory_order_acquire); }

    template <std::size_t I>
    View<I> Get() noexcept {
        return View<I>(*this);
    }

private:
    using All = std::tuple<Events...>;

    All& Made() {
        All* all = made_.load(std::memory_order_acquire);
        if (all) return *all;
        auto* fresh = new All();
        // Two first handlers at once: one set wins, the other is dropped before anyone saw it.
        if (made_.compare_exchange_strong(all, fresh, std::memory_order_acq_rel)) return *fresh;
        delete fresh;
        return *all;
    }

    std::atomic<All*> made_{nullptr};
};

// An Engine::Event whose handler list is made when the first handler is added. A parsed document has
// a tree per object and almost none is ever watched, so an unwatched event costs one pointer instead of
// a list and its lock. Adding, removing and raising behave as Engine::Event's do, from any thread; the
// list lives as long as the event.
template <class... Args>
class OnDemandEvent {
public:
    using Event = ::Engine::Event<Args...>;

    template <class... Handler>
    ::Engine::EventToken Add(Handler&&... handler) {
        return One().Add(std::forward<Handler>(handler)...);
    }
    template <class... Handler>
    bool Remove(Handler&&... handler) {
        return One().Remove(std::forward<Handler>(handler)...);
    }
    void Raise(Args... args) const { One().Raise(std::forward<Args>(args)...); }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }
    std::size_t Count() const { return One().Count(); }
    bool Empty() const { return Count() == 0; }
    void Clear() { One().Clear(); }

private:
    // Making the list on demand does not change what the event holds.
    auto One() const { return made_.template Get<0>(); }

    mutable OnDemandEvents<Event> made_;
};

}  // namespace Vantorin
