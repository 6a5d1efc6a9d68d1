#pragma once

#include "sdk/foundation/core/Exceptions.h"

#include <cstddef>
#include <list>
#include <stdexcept>
#include <utility>

namespace Vantorin {

// A first-in-first-out queue that also gives up elements from the middle. Main thread only.
template <class T>
class ManagedQueue {
public:
    using const_iterator = typename std::list<T>::const_iterator;

    int Count() const { return static_cast<int>(list.size()); }
    // Front is the oldest element.
    const std::list<T>& List() const { return list; }

    void Enqueue(T t) { list.push_back(std::move(t)); }

    // On an empty queue (misuse: callers check Count first) the error goes through the exception
    // routine, and a default value comes back when it does not raise.
    T Dequeue() {
        if (list.empty()) return Empty("Dequeue");
        T front = std::move(list.front());
        list.pop_front();
        return front;
    }
    T Peek() const {
        if (list.empty()) return Empty("Peek");
        return list.front();
    }

    // The first occurrence only; false when there is none.
    bool Remove(const T& t) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == t) {
                list.erase(it);
                return true;
            }
        }
        return false;
    }
    // Every match, front to back; the number removed.
    template <class Predicate>
    int RemoveAllMatching(Predicate predicate) {
        int removed = 0;
        for (auto it = list.begin(); it != list.end();) {
            if (predicate(*it)) {
                it = list.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    bool Contains(const T& t) const {
        for (const T& element : list)
            if (element == t) return true;
        return false;
    }
    void Clear() { list.clear(); }

    const_iterator begin() const { return list.begin(); }
    const_iterator end() const { return list.end(); }

private:
    static T Empty(const char* operation) {
        Exceptions::Throw(std::logic_error(std::string("ManagedQueue: ") + operation + " of an empty queue"));
        return T{};
    }

    std::list<T> list;
};

}  // namespace Vantorin
