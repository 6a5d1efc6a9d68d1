#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/DisplayedAdInfo.h"

#include <memory>
#include <string>

namespace Engine::Render {
class Texture2D;
}

namespace Vantorin::CrossPromo {
class InteractiveIconsController;
}

namespace Vantorin::CrossPromo::InteractiveIcons {

class IconDisplay;

// A small icon of another game, tapped to reach it. Made by the interactive-icons controller (with
// std::make_shared: its load and click hold it weakly) and shown by the icon presentations. Its
// impression is reported once, the first time its picture loads. Destroying it tells the controller,
// so that its game may be offered again, and releases its textures. Main thread only.
class InteractiveIcon : public IAd, public std::enable_shared_from_this<InteractiveIcon> {
public:
    InteractiveIcon(std::string id, std::string asset, CrossPromo::DisplayedAdInfo adInfo,
                    std::weak_ptr<InteractiveIconsController> controller);
    ~InteractiveIcon() override;

    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override { return adInfo.AsAdInfo(); }
    void Show() override;
    void Click() override;
    void Hide() override;
    void Destroy() override;
    void Impress() override;
    void AddTrackingParam(const std::string& key, const std::string& value) override;

    const std::string& Id() const { return id; }
    const std::string& Asset() const { return asset; }
    const CrossPromo::DisplayedAdInfo& AdInfo() const { return adInfo; }
    bool IsVisible() const { return isVisible; }
    bool IsUnloaded() const { return isUnloaded_; }
    // The display's current texture once it is ready, else none.
    std::shared_ptr<::Engine::Render::Texture2D> Tex() const;
    bool IsReady() const { return Tex() != nullptr; }
    const std::shared_ptr<IconDisplay>& Display() const { return iconDisplay; }

private:
    void OnIconDisplayed(bool success);
    static ::Engine::Task<> ClickAsync(std::weak_ptr<InteractiveIcon> weak, std::shared_ptr<IAdInfo> info);

    std::string id;
    std::string asset;
    CrossPromo::DisplayedAdInfo adInfo;
    std::shared_ptr<IconDisplay> iconDisplay;
    bool impressionTracked = false;
    std::weak_ptr<InteractiveIconsController> controller;
    bool isVisible = false;
    bool isUnloaded_ = false;
};

}  // namespace Vantorin::CrossPromo::InteractiveIcons
