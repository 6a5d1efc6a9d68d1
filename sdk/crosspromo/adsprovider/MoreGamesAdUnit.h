#pragma once

#include "sdk/ads/AdEvents.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitController.h"
#include "sdk/ads/IAdvertisementsService.h"

#include <memory>
#include <string>

// The more-games page as an ad unit of the ads service: its result kind and its controller.
namespace Vantorin::CrossPromo::AdvertisementsProvider {

class IMoreGamesAdResult : public virtual Advertisements::IAdResult {};

class MoreGamesResult final : public Advertisements::AdResultBase, public IMoreGamesAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    const char* TypeName() const override { return "MoreGamesResult"; }
};

class ICrossPromoMoreGamesController : public virtual Advertisements::IAdUnitController<IMoreGamesAdResult> {};

namespace MoreGames {

// Steps aside while another full-screen ad shows: a page on screen when one starts is hidden (when
// its provider can be hidden) and shown again at its placement once that ad finished.
class MoreGamesController final
    : public Advertisements::AdUnitController<IMoreGamesAdResult>,
      public virtual ICrossPromoMoreGamesController,
      public Advertisements::Events::IAdEventHandler<Advertisements::Events::FullscreenAdShownEvent>,
      public Advertisements::Events::IAdEventHandler<Advertisements::Events::FullscreenAdHiddenEvent> {
public:
    void OnAdEvent(const Advertisements::Events::FullscreenAdHiddenEvent& adEvent) override;
    void OnAdEvent(const Advertisements::Events::FullscreenAdShownEvent& adEvent) override;

protected:
    std::shared_ptr<IMoreGamesAdResult> GetDefaultResult() override {
        return std::make_shared<MoreGamesResult>(currentPlacement);
    }

private:
    bool wasShown = false;
};

}  // namespace MoreGames

struct MoreGamesAdvertisementServiceExtensions {
    // None when the unit's controller is missing or of another kind.
    static std::shared_ptr<ICrossPromoMoreGamesController> GetCrossPromoMoreGamesController(
        Advertisements::IAdvertisementsService& service) {
        return std::dynamic_pointer_cast<ICrossPromoMoreGamesController>(
            service.GetAdUnitController<IMoreGamesAdResult>());
    }
};

}  // namespace Vantorin::CrossPromo::AdvertisementsProvider
