/*
 * Draws a random integer from a half-open range, using one generator that all threads share under
 * a lock.
 */
#include "sdk/foundation/ExtensionMethods.h"

#include <mutex>
#include <random>

namespace Vantorin {

int ExtensionMethods::DefaultRandomRange(int minInclusive, int maxExclusive) {
    // An empty or reversed range yields its lower bound without touching the generator.
    if (maxExclusive <= minInclusive) return minInclusive;
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    // The distribution includes both ends, hence the minus one: 3 and 7 draw from 3 to 6.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(generator);
}

}  // namespace Vantorin
