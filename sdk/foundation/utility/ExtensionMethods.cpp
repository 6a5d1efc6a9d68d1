/*
 * Forwards the default range draw to the engine's generator, with both bounds unchanged.
 */
#include "sdk/foundation/utility/ExtensionMethods.h"

#include "platform/core/Random.h"

namespace Vantorin {

int ExtensionMethods::DefaultRandomRange(int minInclusive, int maxExclusive) {
    return Engine::Random::Range(minInclusive, maxExclusive);
}

}  // namespace Vantorin
