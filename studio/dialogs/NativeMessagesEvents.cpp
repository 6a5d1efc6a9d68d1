/*
 * Turns a button index received as text into an event for the subscribed handlers, then drops
 * them. Each press is logged first, even when nobody listens.
 */
#include "studio/dialogs/NativeMessagesEvents.h"

#include "platform/core/Debug.h"
#include "platform/runtime/Number.h"

namespace NativeMessages {

Engine::Event<std::int32_t> NativeMessagesEvents::OnDialogPopUpButtonPressed;

void NativeMessagesEvents::OnDialogPopUpCallBack(const std::string& buttonIndex) {
    Engine::Debug::Log("BUTTON PRESSED: " + buttonIndex);
    std::int32_t index = 0;
    // Text that does not parse returns before Clear, so the handlers keep waiting for a usable
    // press.
    if (OnDialogPopUpButtonPressed.Empty() || !Engine::Number::TryParse(buttonIndex, Engine::NumberStyles::Integer,
                                                                        Engine::CultureInfo::CurrentCulture(), index))
        return;
    OnDialogPopUpButtonPressed.Raise(index);
    OnDialogPopUpButtonPressed.Clear();
}

}  // namespace NativeMessages
