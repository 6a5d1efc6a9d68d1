#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"

#include <map>
#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

namespace InteractiveIcons {
class InteractiveIcon;
}

// Turns queued ads of the interactive-icon unit into icons, never two live icons for one promoted game,
// so that the icons of one screen show different games. Keeps the live icons by id until each is
// destroyed. Made with std::make_shared (the service does): its icons hold it weakly. Main thread only.
class InteractiveIconsController : public AdUnitControllerBase,
                                   public std::enable_shared_from_this<InteractiveIconsController> {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::InteractiveIcon; }
    void Initialize() override;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    void OnAdUnloaded(const std::string& adId);
    const std::map<std::string, std::shared_ptr<InteractiveIcons::InteractiveIcon>>& Icons() const { return icons; }

private:
    bool IsShownByLiveIcon(const AdData& ad) const;
    std::shared_ptr<InteractiveIcons::InteractiveIcon> MakeIcon(const std::shared_ptr<AdData>& ad,
                                                                const std::string& placement);

    std::map<std::string, std::shared_ptr<InteractiveIcons::InteractiveIcon>> icons;
    bool focusSubscribed_ = false;
};

}  // namespace Vantorin::CrossPromo
