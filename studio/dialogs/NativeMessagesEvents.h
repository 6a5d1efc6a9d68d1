#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <string>

namespace NativeMessages {

// Receives the button presses a native back end reports, on the scene object "NativeMessages".
class NativeMessagesEvents : public Engine::Behaviour {
public:
    // Each subscription serves one press: the handlers are dropped after a press is reported.
    static Engine::Event<std::int32_t> OnDialogPopUpButtonPressed;

    // The button index as decimal text, as the back end sends it.
    void OnDialogPopUpCallBack(const std::string& buttonIndex);
};

}  // namespace NativeMessages
