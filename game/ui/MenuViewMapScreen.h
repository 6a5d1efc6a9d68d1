#pragma once

#include "platform/core/Event.h"

namespace Tollmere {

// The full-screen map tab of the menu. Shown is raised each time the tab opens.
class MenuViewMapScreen {
public:
    static inline Engine::Event<> Shown;
};

}  // namespace Tollmere
