#pragma once

#include "game/ui/IMenuViewScreen.h"
#include "game/ui/framework/UIView.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <functional>
#include <vector>

namespace Engine::UI {
class Toggle;
}

namespace Tollmere {

class MenuViewUpgradeContractsScreen;
class MenuViewDeliveryContractsScreen;

// A tab's toggle and the content it shows while on. The tab index it reports is its position among
// its siblings, so the toggles lie in the scene in tab order.
class MenuToggle : public Engine::Behaviour {
public:
    Engine::Ref<Engine::UI::Toggle> toggle;
    Engine::Ref<Engine::SceneObject> content;
    // New state, tab index.
    std::function<void(bool, int)> onValueChanged;

    void Init(std::function<void(bool, int)> callback);
    void SetOn(bool value);
    void SetContentActive(bool value);
};

// Tab indices: 0 upgrade contracts, 1 delivery contracts, 2 map.
class MenuView : public VorlGames::VorlUI::Runtime::Scripts::Components::UIView {
public:
    struct Tab {
        Engine::Ref<MenuToggle> toggle;
        Engine::Ref<Engine::Component> screen;
    };

    std::vector<Engine::Ref<MenuToggle>> toggles;
    Engine::Ref<MenuViewUpgradeContractsScreen> upgradeContractsScreen;
    Engine::Ref<MenuViewDeliveryContractsScreen> deliveryContractsScreen;
    // The map tab: any component that is an IMenuViewScreen.
    Engine::Ref<Engine::Component> mapScreen;
    // The tab shown at the next showing.
    int activeTab = 0;
    bool firstShow = true;
    std::vector<Tab> screens;

    // Builds the tab screens; once, from the facade's start-up.
    void Prepare();
    // A negative index leaves no tab active.
    void SetTabActive(int index);
    void OnTabValueChanged(bool state, int index);
    void OnCloseClick();

    int ActiveTab() const { return activeTab; }
    int PreparedCount() const { return preparedCount_; }

protected:
    void OnShowEnumeratorStart() override;

private:
    int preparedCount_ = 0;
};

}  // namespace Tollmere
