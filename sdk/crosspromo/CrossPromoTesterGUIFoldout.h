#pragma once

#include "sdk/contracts/TesterGui.h"
#include "sdk/crosspromo/AdUnit.h"

#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

class Banner;
class CrossPromoService;

// The tester panel "Cross-Promotion": a placement to pick, a house ad of each full-screen kind and the
// more-games page to show, a house banner to show and hide, and the availability of each kind, all
// straight through the cross-promotion service. Every outcome becomes a label in the panel and an info
// line. Labels are added through a factory of the panel's own, held by the handlers only weakly, so an
// ad's late event after the overlay dropped its section reaches nothing. Main thread.
class CrossPromoTesterGUIFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    static constexpr const char* Tag = "[CrossPromoTesterGUI]";

    std::string Name() const override { return "Cross-Promotion"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    // "Banner", "Interstitial", "Rewarded", "More Games"; "Unknown" for any other unit.
    static std::string GetAdUnitName(AdUnit adUnit);

    const std::string& Placement() const { return placement; }

private:
    void ShowAd(AdUnit adUnit);
    void ShowBanner();
    void HideBanner();
    void CheckAvailability(AdUnit adUnit);

    std::string placement = "default";
    std::shared_ptr<CrossPromoService> service;
    std::shared_ptr<Banner> banner;
    std::shared_ptr<TesterGUI::IElementFactory> factory_;
};

}  // namespace Vantorin::CrossPromo
