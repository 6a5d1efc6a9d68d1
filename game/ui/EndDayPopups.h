#pragma once

#include "game/ui/framework/UIPopup.h"

namespace Tollmere {

// Asks whether to end the day; with parcels due today the prolong offer comes first.
class EndDayPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    void OnAcceptClick();
    // The day goes on.
    void OnCloseClick();
};

// Offers to keep the parcels due today one more day for a rewarded ad before the day ends.
class PackagesProlongPriorityPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Rewarded: the parcels get a day, both popups hide and the day ends. Otherwise only this popup
    // hides and the end-of-day question stays.
    void OnAcceptClick();
    // The day ends without prolonging.
    void OnCloseClick();
};

}  // namespace Tollmere
