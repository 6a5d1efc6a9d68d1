#pragma once

#include "platform/core/Event.h"

#include <cstdint>
#include <string>

namespace Vantorin::Advertisements {

// The state of an ad source, and of a controller through its current source.
enum class AdState : std::int32_t {
    PreInitialization = 0,
    Preparing = 1,
    PrepareFailed = 2,
    Ready = 3,
    WillShow = 4,
    Showing = 5,
    ShowFailed = 6,
    Clicked = 7,
    Hidden = 8,
    Finished = 9,
    // No state: a controller without a current source, a destroyed banner source.
    Default = 10,
};

// The state's name as logs print it ("Ready"); the number for a value outside the list.
std::string ToString(AdState state);

// Something that has an ad state and announces every state it is given.
class IAdState {
public:
    virtual ~IAdState() = default;
    virtual AdState State() const = 0;
    // Raised on every state set, also when the state did not change.
    virtual ::Engine::Event<AdState>& StateChanged() = 0;
};

}  // namespace Vantorin::Advertisements
