#pragma once

#include "studio/common/Singleton.h"

#include <memory>
#include <string>

namespace Tollmere {

struct RateUsDatabox;

// How many delivered parcels lie between showings of the rate-us popup.
struct RateUsSettings {
    int FirstAppearanceDeliveriesInterval = 5;
    int AfterFeedbackDeliveriesInterval = 20;
    int StandardDeliveriesInterval = 10;
};

// Decides when the rate-us popup appears (never after the player went to the store, only after
// enough new deliveries, at most once per calendar day), keeps what happened in the save store,
// reports every step and starts the store review or the feedback mail.
class RateUsManager final : public VorlGames::Common::Singleton<RateUsManager> {
public:
    // Scene settings.
    std::shared_ptr<RateUsSettings> settings;
    // The recipient of the feedback mail.
    std::string supportEmail;

    // Shows the popup when allowed for this many parcels delivered so far; true when it did. Never throws.
    bool TryShowRateUs(int currentDeliveries);
    int GetRequiredDeliveriesForNextAppearance(const RateUsDatabox& record) const;

    void OnLikeClick();
    void OnDislikeClick();
    void OnFeedbackClick();
    void OnRateUsClick();
    // Back to a record that was never shown, saved at once.
    void ResetData();
    // The popup may show again today.
    void ResetLastAppearanceDate();

    // The mail link the feedback button opens.
    std::string FeedbackUrl() const;

private:
    const RateUsSettings& Settings() const;
    static void Save(std::shared_ptr<RateUsDatabox> record);
    bool TryShow(int currentDeliveries);
};

}  // namespace Tollmere
