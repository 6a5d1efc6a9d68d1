#pragma once

#include "studio/dialogs/IMessagesPlatform.h"

namespace NativeMessages {

// Entry to the system dialogs.
class Messages {
public:
    // The back end, made on first use; the receiver of button presses is (re)created whenever missing.
    static IMessagesPlatform& Instance();
};

}  // namespace NativeMessages
