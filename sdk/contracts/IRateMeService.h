#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <functional>

namespace Vantorin::RateMe {

// The store's in-app review flow. Implementations are registered under this contract (it carries the
// identifying-type attribute). The platform reports neither success nor whether a dialog showed.
class IRateMeService : public virtual ICoreService {
public:
    // Raised on the main thread each time a review flow has ended, launched here or not.
    virtual ::Engine::Event<>& ReviewFlowFinished() = 0;
    virtual void LaunchReviewFlow() = 0;
    // The callback runs once, at the next end of a flow; an empty one is as no callback.
    virtual void LaunchReviewFlow(std::function<void()> callback) = 0;
};

}  // namespace Vantorin::RateMe
