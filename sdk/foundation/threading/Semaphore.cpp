/*
 * Changes the count before raising an event, so a listener that reads the semaphore sees the new
 * state.
 */
#include "sdk/foundation/threading/Semaphore.h"

#include "sdk/foundation/core/Exceptions.h"

#include <stdexcept>

namespace Vantorin {

void Semaphore::Raise() {
    if (++value == 1) Locked.Raise();
}

void Semaphore::Release() {
    if (value == 0) {
        Exceptions::Throw(std::logic_error("Semaphore exception: Value is 0 when trying to release"));
        // Throw may come back, and the count must not drop below 0.
        return;
    }
    if (--value == 0) Unlocked.Raise();
}

}  // namespace Vantorin
