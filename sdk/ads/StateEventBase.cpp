/*
 * Stores a new ad state first and then raises it, in three variants: logged and guarded, silent,
 * or bare. A handler that reads State during the raise therefore already sees the new value.
 */
#include "sdk/ads/StateEventBase.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Advertisements {

namespace {

bool DebugStateChanges() {
    // Asked on every state set, so the switch can change at run time; without a config node the
    // debug lines stay off.
    const auto node = AdvertisementsExtensions::ConfigNode();
    return node && node->debugProviderStateChanges;
}

bool IsShowStep(AdState state) {
    return state == AdState::WillShow || state == AdState::Showing || state == AdState::Finished;
}

}  // namespace

void StateEventBase::SetState(AdState newState) {
    if (DebugStateChanges()) {
        const std::string name = ClassNameOf(this);
        if (IsShowStep(newState))
            Log::InfoFormat("[Advertisements:{0}] SetState {1} subscribers={2}", name, ToString(newState),
                            stateChanged_.Count());
        // Only the log text differs for a repeated state; the store and the raise below still
        // happen.
        if (newState == state)
            Log::InfoFormat("[Advertisements:{0}] Warning, state was already {1}", name, ToString(newState));
        else
            Log::InfoFormat("[Advertisements:{0}] {1} -> setting state {2} ", name, "SetState", ToString(newState));
    }
    state = newState;
    try {
        stateChanged_.Raise(newState);
    } catch (const ::Engine::InvalidOperationException& refused) {
        // The state is not rolled back: it remains newState even though a handler refused it.
        Log::ErrorFormat("[Advertisements:{0}] Exception captured {1}", ClassNameOf(this), std::string(refused.what()));
    }
}

void StateEventBase::SetStateWithoutNotify(AdState newState) {
    // Logged before the assignment, since the line also names the old state.
    Log::InfoFormat("[Advertisements:{0}] : {1} : {2}: was {3} [silent state change]", ClassNameOf(this), "SetState",
                    ToString(newState), ToString(state));
    state = newState;
}

void StateEventBase::AssignState(AdState value) {
    state = value;
    stateChanged_.Raise(value);
}

}  // namespace Vantorin::Advertisements
