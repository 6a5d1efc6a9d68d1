#pragma once

#include "sdk/crosspromo/Banner.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/crosspromo/Interstitial.h"
#include "sdk/crosspromo/MoreGames.h"
#include "sdk/crosspromo/Rewarded.h"

// The house-ad formats, one class per unit, told apart by their exact class. A format not built yet
// has this body: no description, and a show that fails at once.
namespace Vantorin::CrossPromo {

class UnbuiltAd : public IAd {
public:
    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override { return nullptr; }
    void Show() override { ShowFailed.Raise(); }
    void Click() override {}
    void Hide() override {}
    void Destroy() override {}
    void Impress() override {}
    void AddTrackingParam(const std::string&, const std::string&) override {}
};

class EmbeddedSquare : public UnbuiltAd {};
using InteractiveIcons::InteractiveIcon;

}  // namespace Vantorin::CrossPromo
