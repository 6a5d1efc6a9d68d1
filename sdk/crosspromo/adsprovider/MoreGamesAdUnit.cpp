/*
 * Carries one flag from a full-screen ad's shown event to its hidden event, where it decides
 * whether the page comes back.
 */
#include "sdk/crosspromo/adsprovider/MoreGamesAdUnit.h"

namespace Vantorin::CrossPromo::AdvertisementsProvider::MoreGames {

void MoreGamesController::OnAdEvent(const Advertisements::Events::FullscreenAdHiddenEvent&) {
    if (wasShown) Show(currentPlacement);
}

void MoreGamesController::OnAdEvent(const Advertisements::Events::FullscreenAdShownEvent&) {
    // Overwritten at each start, so a page that was not showing then is not brought up afterwards.
    wasShown = State() == Advertisements::AdState::Showing;
    if (!wasShown) return;
    // A page whose source cannot be hidden stays on screen.
    if (auto* hideable = dynamic_cast<Advertisements::IHideableAdProvider*>(CurrentProvider().get())) hideable->Hide();
}

}  // namespace Vantorin::CrossPromo::AdvertisementsProvider::MoreGames
