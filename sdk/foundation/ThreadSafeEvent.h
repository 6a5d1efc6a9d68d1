#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Vantorin {

// A notification whose handler list is replaced as a whole on every change, so handlers may be added
// or removed from any thread, also while the event is being raised. Raising calls the handlers of the
// moment in subscription order on the raising thread.
template <class... Args>
class ThreadSafeEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    ThreadSafeEvent() = default;
    ThreadSafeEvent(const ThreadSafeEvent&) = delete;
    ThreadSafeEvent& operator=(const ThreadSafeEvent&) = delete;

    Token Add(Handler handler) {
        std::lock_guard lock(mutex);
        auto next = handlers ? std::make_shared<List>(*handlers) : std::make_shared<List>();
        const Token token = ++lastToken;
        next->emplace_back(token, std::move(handler));
        handlers = std::move(next);
        return token;
    }

    // Removing a token that is not (or no longer) subscribed does nothing.
    void Remove(Token token) {
        std::lock_guard lock(mutex);
        if (!handlers) return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *handlers)
            if (entry.first != token) next->push_back(entry);
        handlers = std::move(next);
    }

    void Raise(Args... args) const {
        std::shared_ptr<const List> current;
        {
            std::lock_guard lock(mutex);
            current = handlers;
        }
        if (!current) return;
        for (const auto& entry : *current) entry.second(args...);
    }

    std::size_t HandlerCount() const {
        std::lock_guard lock(mutex);
        return handlers ? handlers->size() : 0;
    }

private:
    using List = std::vector<std::pair<Token, Handler>>;
    mutable std::mutex mutex;
    std::shared_ptr<const List> handlers;
    Token lastToken = 0;
};

}  // namespace Vantorin
