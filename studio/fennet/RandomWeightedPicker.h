#pragma once

#include "platform/core/Random.h"
#include "studio/fennet/IWeighted.h"

#include <optional>
#include <vector>

namespace Fennet {

// Draws items with a chance proportional to their weights.
template <IWeighted T>
class RandomWeightedPicker {
public:
    explicit RandomWeightedPicker(std::vector<T> items) : _items(std::move(items)) {
        for (const T& item : _items) _totalWeight += item.Weight;
    }

    // None when no item takes the draw below zero (a draw of exactly the total, or all weights 0).
    std::optional<T> Next() const {
        double r = Engine::Random::Range(0.0f, static_cast<float>(_totalWeight));
        for (const T& item : _items) {
            r -= item.Weight;
            if (r < 0) return item;
        }
        return std::nullopt;
    }

private:
    std::vector<T> _items;
    double _totalWeight = 0;
};

}  // namespace Fennet
