#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Vantorin::TesterGUI {

// A list that drops its oldest entries in chunks once it holds more than capacity + removeOverlap, so the
// front is shifted once per chunk rather than on every addition. A capacity of 0 or less keeps
// everything. Not synchronised; main thread.
template <class T>
class LimitedList {
public:
    LimitedList(int capacity, int removeOverlap) : capacity(capacity), removeOverlap(removeOverlap) {}

    int Count() const { return static_cast<int>(list.size()); }
    void Clear() { list.clear(); }
    void Add(T item) {
        list.push_back(std::move(item));
        if (capacity <= 0) return;
        // A chunk of 0 or less (configuration can say so) would never trim: drop one at a time instead.
        const int chunk = removeOverlap > 0 ? removeOverlap : 1;
        if (Count() > capacity + chunk) list.erase(list.begin(), list.begin() + chunk);
    }

    // Drops the count oldest entries (all of them when there are fewer).
    void RemoveFirst(int count) {
        if (count <= 0) return;
        list.erase(list.begin(), list.begin() + std::min<std::size_t>(static_cast<std::size_t>(count), list.size()));
    }

    const T& operator[](int index) const { return list.at(static_cast<std::size_t>(index)); }
    auto begin() const { return list.begin(); }
    auto end() const { return list.end(); }

    const int capacity;
    const int removeOverlap;

private:
    std::vector<T> list;  // oldest first
};

}  // namespace Vantorin::TesterGUI
