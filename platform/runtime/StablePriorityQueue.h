#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Engine {

// A min-priority queue that is stable: among equal priorities the item enqueued first comes out
// first. A held item's priority can be changed; it then orders as if it had been enqueued with the
// new priority at its original time, so a lowered item moves ahead of the others of its new
// priority that came later. Items are found by equality (T's operator==), so hold distinct items
// (pointers, ids). Not thread-safe: the owner guards it.
template <class T, class P = float>
class StablePriorityQueue {
public:
    bool Empty() const { return heap_.empty(); }
    std::size_t Count() const { return heap_.size(); }

    void Enqueue(T item, P priority) {
        heap_.push_back(Node{std::move(item), priority, nextOrder_++});
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }

    // The item with the lowest priority; std::out_of_range on an empty queue.
    const T& First() const {
        if (heap_.empty()) throw std::out_of_range("The priority queue is empty.");
        return heap_.front().item;
    }
    P FirstPriority() const {
        if (heap_.empty()) throw std::out_of_range("The priority queue is empty.");
        return heap_.front().priority;
    }

    // Removes and returns the first item; std::out_of_range on an empty queue.
    T Dequeue() {
        if (heap_.empty()) throw std::out_of_range("The priority queue is empty.");
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        T item = std::move(heap_.back().item);
        heap_.pop_back();
        return item;
    }

    bool Contains(const T& item) const { return Find(item) != heap_.end(); }

    // False when the item is not held.
    bool UpdatePriority(const T& item, P priority) {
        const auto found = Find(item);
        if (found == heap_.end()) return false;
        found->priority = priority;
        std::make_heap(heap_.begin(), heap_.end(), Later);
        return true;
    }

    // False when the item is not held.
    bool Remove(const T& item) {
        const auto found = Find(item);
        if (found == heap_.end()) return false;
        heap_.erase(found);
        std::make_heap(heap_.begin(), heap_.end(), Later);
        return true;
    }

    void Clear() { heap_.clear(); }

    // Every item, first to last; the queue is unchanged.
    std::vector<T> Ordered() const {
        std::vector<Node> nodes = heap_;
        std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return Later(b, a); });
        std::vector<T> items;
        items.reserve(nodes.size());
        for (auto& node : nodes) items.push_back(std::move(node.item));
        return items;
    }

private:
    struct Node {
        T item;
        P priority;
        std::uint64_t order;
    };

    // The heap keeps the node that is not later than any other at its front.
    static bool Later(const Node& a, const Node& b) {
        if (a.priority != b.priority) return b.priority < a.priority;
        return a.order > b.order;
    }

    typename std::vector<Node>::iterator Find(const T& item) {
        return std::find_if(heap_.begin(), heap_.end(), [&](const Node& node) { return node.item == item; });
    }
    typename std::vector<Node>::const_iterator Find(const T& item) const {
        return std::find_if(heap_.begin(), heap_.end(), [&](const Node& node) { return node.item == item; });
    }

    std::vector<Node> heap_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace Engine
