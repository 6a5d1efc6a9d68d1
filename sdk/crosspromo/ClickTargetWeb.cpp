/*
 * Runs a click as one coroutine: the tracking walk, then the browser, then the base class's click
 * handling, whose result the caller gets.
 */
#include "sdk/crosspromo/ClickTargetWeb.h"

#include "platform/core/SystemBrowser.h"

#include <stdexcept>

namespace Vantorin::CrossPromo {

::Engine::Task<bool> ClickTargetWeb::ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) {
    // The static coroutine receives an owning pointer to this target, which keeps it alive while
    // the walk is suspended.
    return Click(std::static_pointer_cast<ClickTargetWeb>(shared_from_this()), adUnit, std::move(adInfo));
}

::Engine::Task<bool> ClickTargetWeb::Click(std::shared_ptr<ClickTargetWeb> self, AdUnit adUnit,
                                           std::shared_ptr<IAdInfo> adInfo) {
    if (!adInfo) throw std::invalid_argument("A click needs the displayed ad.");
    if (!adInfo->AlreadyClicked()) (void)co_await self->WalkAll(adInfo->Clicks());
    if (!adInfo->WebUrl().empty()) ::Engine::SystemBrowser::OpenUrl(adInfo->WebUrl());
    co_return co_await self->ClickTarget::ExecuteClick(adUnit, adInfo);
}

}  // namespace Vantorin::CrossPromo
