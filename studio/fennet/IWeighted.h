#pragma once

#include <concepts>

namespace Fennet {

// An item that carries a weight for a weighted pick.
template <class T>
concept IWeighted = requires(const T& item) {
    { item.Weight } -> std::convertible_to<double>;
};

}  // namespace Fennet
