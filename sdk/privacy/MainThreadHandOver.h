#pragma once

#include "sdk/foundation/threading/ThreadUtility.h"

#include <memory>
#include <utility>

namespace Vantorin::Privacy {

// Runs step(object) on the main thread if the object still exists by then. Listener answers arrive on
// the platform thread and may outlive the service that asked; holding the listener weakly drops them.
template <class T, class Step>
void OnMainThreadWhileAlive(const std::weak_ptr<T>& object, Step step) {
    Utility::ThreadUtility::ExecuteOnMainThread([object, step = std::move(step)] {
        if (const auto alive = object.lock()) step(*alive);
    });
}

}  // namespace Vantorin::Privacy
