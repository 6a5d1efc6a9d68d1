#pragma once

#include "platform/core/Event.h"
#include "sdk/ads/AdState.h"

namespace Vantorin::Advertisements {

// Holds an ad source's state and announces it: the base of every provider. Every state set is
// raised, also one equal to the current state, because controllers and prepares react to the
// raise, not to a change. Main thread only; handlers run inside the set.
class StateEventBase : public virtual IAdState {
public:
    AdState State() const override { return state; }
    ::Engine::Event<AdState>& StateChanged() override { return stateChanged_; }

    // The one way a provider changes its state. A handler that refuses the state with
    // InvalidOperationException is logged and ends that raise; any other exception reaches the caller.
    void SetState(AdState newState);
    // Changes the state without raising anything (logged always).
    void SetStateWithoutNotify(AdState newState);

protected:
    // Stores and raises without logging or catching.
    void AssignState(AdState value);

private:
    AdState state = AdState::PreInitialization;
    ::Engine::Event<AdState> stateChanged_;
};

}  // namespace Vantorin::Advertisements
