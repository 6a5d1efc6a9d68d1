/*
 * Asks a window to show or hide on construction, then answers from the window's current state
 * whether that is still under way. The routine form and the task form share one pending test per
 * direction, so they end under the same condition.
 */
#include "sdk/foundation/threading/WindowWaits.h"

#include "platform/core/Waits.h"
#include "sdk/foundation/core/Core.h"

namespace Vantorin::UI {
namespace {

std::shared_ptr<IUIElement> WindowByKey(const std::string& key) {
    const auto ui = Core::GetService<IUIService>();
    // A missing service, an unknown window or one of another type all give null, which the pending
    // tests treat as nothing to wait for.
    return ui ? std::dynamic_pointer_cast<IUIElement>(ui->GetWindow(key)) : nullptr;
}

bool ShowPending(const std::shared_ptr<IUIElement>& window) {
    // A window that is neither showing nor queued ends the wait even if it never became visible,
    // so a request that was dropped cannot block the caller.
    return window && !window->IsVisible() && (window->IsShowing() || window->IsRegisteredInShowQueue());
}

bool HidePending(const std::shared_ptr<IUIElement>& window) {
    return window && !window->IsHidden() && (window->IsHiding() || window->IsRegisteredInHideQueue());
}

template <bool (*Pending)(const std::shared_ptr<IUIElement>&)>
::Engine::Task<> WaitWhilePending(const std::shared_ptr<IUIElement>& window) {
    if (!Pending(window)) return ::Engine::Tasks::CompletedTask();
    // The lambda holds its own shared pointer, so the window outlives the wait object if need be.
    return ::Engine::Tasks::WaitWhileTrue([window] { return Pending(window); });
}

}  // namespace

WaitForWindowShow::WaitForWindowShow(std::shared_ptr<IUIElement> shown) : window(std::move(shown)) {
    if (window) window->Show();
}

WaitForWindowShow::WaitForWindowShow(const std::string& key) : WaitForWindowShow(WindowByKey(key)) {}

bool WaitForWindowShow::keepWaiting() const { return ShowPending(window); }

::Engine::Task<> WaitForWindowShow::AsTask() const { return WaitWhilePending<ShowPending>(window); }

WaitForWindowHide::WaitForWindowHide(std::shared_ptr<IUIElement> hidden) : window(std::move(hidden)) {
    // Requested before any check, since an untouched window would not count as pending.
    if (window) window->Hide();
}

WaitForWindowHide::WaitForWindowHide(const std::string& key) : WaitForWindowHide(WindowByKey(key)) {}

bool WaitForWindowHide::keepWaiting() const { return HidePending(window); }

::Engine::Task<> WaitForWindowHide::AsTask() const { return WaitWhilePending<HidePending>(window); }

}  // namespace Vantorin::UI
