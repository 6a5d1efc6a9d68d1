#pragma once

#include "platform/core/Random.h"

#include <vector>

namespace Fennet::Utils {

class ListExtensions {
public:
    // A uniformly drawn element; the element type's empty value for a missing or empty list.
    template <class T>
    static T RandomItem(const std::vector<T>* list) {
        if (!list || list->empty()) return T{};
        return (*list)[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(list->size())))];
    }
    template <class T>
    static T RandomItem(const std::vector<T>& list) {
        return RandomItem(&list);
    }
};

}  // namespace Fennet::Utils
