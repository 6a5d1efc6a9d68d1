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
    explicit Array(std::size_t length) : items_(length) {}
    Array(std::initializer_list<T> values) : items_(values) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const Array&) const = default;

private:
    std::vector<T> items_;
};

}  // namespace Engine
