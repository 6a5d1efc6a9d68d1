#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Engine {

// A sequence whose length is fixed when it is made, as opposed to a growable list: readers that fill
// objects in place may replace it whole but never lengthen it.
template <class T>
class Array {
public:
    Array() = default;
    explicit Array(std::size_t length) : items(length) {}
    Array(std::initializer_list<T> values) : items(values) {}

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    bool operator==(const Array&) const = default;

private:
    std::vector<T> items;
};

}  // namespace Engine
