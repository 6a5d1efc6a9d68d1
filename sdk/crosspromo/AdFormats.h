#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/InteractiveIcon.h"

// The house-ad formats, one class per unit, told apart by their exact class. Until each format is
// built they share this body: no description, and a show that fails at once.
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

class Banner : public UnbuiltAd {};
class Interstitial : public UnbuiltAd {};
class Rewarded : public UnbuiltAd {};
class EmbeddedSquare : public UnbuiltAd {};
class MoreGames : public UnbuiltAd {};
using InteractiveIcons::InteractiveIcon;

}  // namespace Vantorin::CrossPromo
