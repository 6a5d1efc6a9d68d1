#pragma once

#include "studio/dialogs/IMessagesPlatform.h"

#include <memory>

namespace NativeMessages {

// Chooses the dialog back end of this build.
class MessagesPlatformFactory {
public:
    static std::unique_ptr<IMessagesPlatform> Create();
};

}  // namespace NativeMessages
