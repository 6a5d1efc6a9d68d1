/*
 * Hands out the null back end unconditionally, so every dialog request ends in an error line.
 */
#include "studio/dialogs/MessagesPlatformFactory.h"

#include "studio/dialogs/MessagesPlatformNull.h"

namespace NativeMessages {

std::unique_ptr<IMessagesPlatform> MessagesPlatformFactory::Create() {
    return std::make_unique<MessagesPlatformNull>();
}

}  // namespace NativeMessages
