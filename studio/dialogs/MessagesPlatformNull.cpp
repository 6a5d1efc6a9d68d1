/*
 * Answers each dialog request by logging the same error through one shared helper. The arguments
 * are ignored, and no button press is ever reported back.
 */
#include "studio/dialogs/MessagesPlatformNull.h"

#include "platform/core/Debug.h"

namespace NativeMessages {

void MessagesPlatformNull::ShowDialog(const std::string&, const std::string&, const std::string&, const std::string&) {
    Error();
}

void MessagesPlatformNull::ShowMessage(const std::string&, const std::string&, const std::string&) { Error(); }

void MessagesPlatformNull::HideAllPopUps() { Error(); }

void MessagesPlatformNull::Error() { Engine::Debug::LogError("Native Messages not supported on this platform!"); }

}  // namespace NativeMessages
