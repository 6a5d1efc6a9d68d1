#pragma once

namespace Tollmere {

// One tab's screen of the menu.
class IMenuViewScreen {
public:
    virtual ~IMenuViewScreen() = default;
    // Once, at start-up.
    virtual void Prepare() = 0;
    // The tab became active.
    virtual void OnShow() = 0;
    // The tab became inactive; also for a tab that was not shown.
    virtual void OnHide() = 0;
};

}  // namespace Tollmere
