#pragma once

#include "platform/core/Task.h"
#include "sdk/foundation/core/ServiceContracts.h"

#include <memory>
#include <string>

namespace Vantorin::UI {

// Waits, in a routine or task, until a window has finished showing: asks the window to show and keeps
// waiting while it is on its way (showing or queued to show) and not yet visible. Without a window
// (none given, no window service, no window of that key) it ends at once.
//
//   co_await WaitForWindowShow("shop");
class WaitForWindowShow {
public:
    explicit WaitForWindowShow(std::shared_ptr<IUIElement> window);
    explicit WaitForWindowShow(const std::string& key);

    bool keepWaiting() const;
    // The wait as a task: done at once when there is nothing to wait for, else tested once a frame.
    ::Engine::Task<> AsTask() const;
    auto operator co_await() const { return AsTask().operator co_await(); }

    std::shared_ptr<IUIElement> window;
};

// The same for hiding.
class WaitForWindowHide {
public:
    explicit WaitForWindowHide(std::shared_ptr<IUIElement> window);
    explicit WaitForWindowHide(const std::string& key);

    bool keepWaiting() const;
    ::Engine::Task<> AsTask() const;
    auto operator co_await() const { return AsTask().operator co_await(); }

    std::shared_ptr<IUIElement> window;
};

}  // namespace Vantorin::UI
