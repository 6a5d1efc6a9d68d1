#pragma once

#include "platform/core/Task.h"

#include <memory>

namespace Vantorin::TesterGUI::Configuration {

enum class RemoteFlagState { Unspecified = 0, Enabled = 1, Disabled = 2 };

// Asks the remote configuration whether the overlay is switched on or off for this run. An answer found
// (or one that does not parse, or having no remote config service at all) is kept and given to every
// later check without asking again; a time-out or a missing key is not, so the next check asks again.
// Checks resume on the main thread; a check in flight keeps the checker alive.
class FirebaseRemoteEnableCheck : public std::enable_shared_from_this<FirebaseRemoteEnableCheck> {
public:
    static constexpr const char* FirebaseKey = "testergui_enabled";
    static constexpr const char* PreLog = "[TesterGUI:FirebaseRemoteEnableCheck]";
    static constexpr int FirebaseTimeoutMs = 3500;

    // The checker must be held by a shared_ptr.
    ::Engine::Task<RemoteFlagState> CheckIfRemoteDisabled();

    bool didCheck = false;
    RemoteFlagState remoteValue = RemoteFlagState::Unspecified;

private:
    static ::Engine::Task<RemoteFlagState> Check(std::shared_ptr<FirebaseRemoteEnableCheck> self);
};

}  // namespace Vantorin::TesterGUI::Configuration
