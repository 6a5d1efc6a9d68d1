#pragma once

#include <functional>
#include <string>

namespace Tollmere {

// A small menu of text buttons that gameplay opens through the UI manager.
class ContextMenuPopup {
public:
    struct ButtonInfo {
        std::string LocalizationKey;
        std::function<void()> Action;
    };
};

}  // namespace Tollmere
