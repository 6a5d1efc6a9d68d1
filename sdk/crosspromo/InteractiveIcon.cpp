/*
 * Runs one icon from load to click. Show creates an IconDisplay whose callback sets the
 * visibility, reports the impression and raises Shown or ShowFailed. Click hands the ad to the
 * cross-promotion service in a task that may outlast the icon. Hide only changes state and raises
 * an event, keeping the textures, whereas Destroy also leaves the controller and disposes of the
 * display.
 */
#include "sdk/crosspromo/InteractiveIcon.h"

#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/IconDisplay.h"
#include "sdk/crosspromo/InteractiveIconsController.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <utility>

namespace Vantorin::CrossPromo::InteractiveIcons {

InteractiveIcon::InteractiveIcon(std::string id, std::string asset, CrossPromo::DisplayedAdInfo adInfo,
                                 std::weak_ptr<InteractiveIconsController> controller)
    : id(std::move(id)), asset(std::move(asset)), adInfo(std::move(adInfo)), controller(std::move(controller)) {}

InteractiveIcon::~InteractiveIcon() {
    if (iconDisplay) iconDisplay->Dispose();
}

std::shared_ptr<::Engine::Render::Texture2D> InteractiveIcon::Tex() const {
    return iconDisplay && iconDisplay->IsReady() ? iconDisplay->Tex() : nullptr;
}

void InteractiveIcon::Show() {
    // Shown again: the earlier load is dropped with its textures rather than left running.
    if (iconDisplay) iconDisplay->Dispose();
    std::weak_ptr<InteractiveIcon> weak = weak_from_this();
    auto shown = [weak](bool success) {
        if (auto self = weak.lock()) self->OnIconDisplayed(success);
    };
    iconDisplay = std::make_shared<IconDisplay>(Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>(), id,
                                                asset, std::move(shown));
}

void InteractiveIcon::OnIconDisplayed(bool success) {
    // A failed load leaves the icon not visible and reports no impression, so a later Show can
    // still earn one.
    isVisible = success;
    if (success) {
        Impress();
        Shown.Raise();
    } else {
        ShowFailed.Raise();
    }
}

void InteractiveIcon::Impress() {
    // The flag outlives Hide and Show: an icon shown again raises Shown again but reports nothing
    // more.
    if (impressionTracked) return;
    impressionTracked = true;
    // The queue stepped on when the icon was made.
    if (const auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(AdUnit::InteractiveIcon, adInfo.AsAdInfo(), false);
}

void InteractiveIcon::Click() {
    Log::InfoFormat("CP Interactive icon {0} has been clicked.", id);
    // The task gets a weak pointer and the ad info separately, so the icon may be destroyed while
    // the click is under way.
    auto click = ClickAsync(weak_from_this(), adInfo.AsAdInfo());
    (void)click;
}

::Engine::Task<> InteractiveIcon::ClickAsync(std::weak_ptr<InteractiveIcon> weak, std::shared_ptr<IAdInfo> info) {
    try {
        const auto service = Core::GetService<CrossPromoService>();
        if (!service) throw std::runtime_error("the cross-promotion service is not running");
        const bool clicked = co_await service->ExecuteClickAsync(AdUnit::InteractiveIcon, info);
        const auto self = weak.lock();
        // The icon went away during the wait. The service has finished with the click by now; only
        // the flag and the event are left out.
        if (!self) co_return;
        self->adInfo.alreadyClicked = clicked;
        self->Clicked.Raise();
    } catch (const std::exception& error) {
        // Click drops the task, so an exception has to end here, as a warning.
        Log::WarningFormat("[CP] Exception during click: {0}.", std::string(error.what()));
    }
}

void InteractiveIcon::Hide() {
    // Hidden is raised only on a change from visible to hidden, so a repeated Hide or one before
    // the picture loads is silent.
    if (!isVisible) return;
    isVisible = false;
    Hidden.Raise();
}

void InteractiveIcon::Destroy() {
    isVisible = false;
    isUnloaded_ = true;
    // This drops the controller's reference to the icon. The caller must hold one of its own
    // during Destroy, since iconDisplay is still used afterwards.
    if (const auto owner = controller.lock()) owner->OnAdUnloaded(id);
    if (iconDisplay) iconDisplay->Dispose();
}

void InteractiveIcon::AddTrackingParam(const std::string& key, const std::string& value) {
    if (adInfo.trackingEvents) adInfo.trackingEvents->AddParameter(key, value);
}

}  // namespace Vantorin::CrossPromo::InteractiveIcons
