#pragma once

#include "platform/core/Event.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace Vantorin {

// An Engine::Event whose handler list is made when the first handler is added. A parsed document has
// a value cell per member and almost none is ever watched, so an unwatched event costs one pointer
// instead of a list and its lock. Adding, removing and raising behave as Engine::Event's do, from any
// thread; the list lives as long as the event.
template <class... Args>
class OnDemandEvent {
public:
    using Event = ::Engine::Event<Args...>;

    OnDemandEvent() = default;
    OnDemandEvent(const OnDemandEvent&) = delete;
    OnDemandEvent& operator=(const OnDemandEvent&) = delete;
    ~OnDemandEvent() { delete made_.load(std::memory_order_acquire); }

    template <class... Handler>
    ::Engine::EventToken Add(Handler&&... handler) {
        return Made().Add(std::forward<Handler>(handler)...);
    }
    template <class... Handler>
    bool Remove(Handler&&... handler) {
        Event* event = made_.load(std::memory_order_acquire);
        return event && event->Remove(std::forward<Handler>(handler)...);
    }
    void Raise(Args... args) const {
        if (const Event* event = made_.load(std::memory_order_acquire)) event->Raise(std::forward<Args>(args)...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }
    std::size_t Count() const {
        const Event* event = made_.load(std::memory_order_acquire);
        return event ? event->Count() : 0;
    }
    bool Empty() const { return Count() == 0; }
    void Clear() {
        if (Event* event = made_.load(std::memory_order_acquire)) event->Clear();
    }

private:
    Event& Made() {
        Event* event = made_.load(std::memory_order_acquire);
        if (event) return *event;
        auto* fresh = new Event();
        // Two first handlers at once: one list wins, the other is dropped before anyone saw it.
        if (made_.compare_exchange_strong(event, fresh, std::memory_order_acq_rel)) return *fresh;
        delete fresh;
        return *event;
    }

    std::atomic<Event*> made_{nullptr};
};

}  // namespace Vantorin
