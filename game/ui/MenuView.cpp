#include "game/ui/MenuView.h"

#include "game/ui/MenuViewContractScreens.h"
#include "game/ui/UIManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Toggle.h"

namespace Tollmere {

namespace {

IMenuViewScreen* ScreenOf(const MenuView::Tab& tab) { return dynamic_cast<IMenuViewScreen*>(tab.screen.get()); }

}  // namespace

void MenuToggle::Init(std::function<void(bool, int)> callback) {
    onValueChanged = std::move(callback);
    if (auto* engineToggle = toggle.get()) {
        // The content follows the toggle from the start, whatever the scene left it at.
        if (auto* shown = content.get()) shown->SetActive(engineToggle->isOn());
        engineToggle->onValueChanged.Remove(this, &MenuToggle::SetContentActive);
        engineToggle->onValueChanged.Add(this, &MenuToggle::SetContentActive);
    }
}

void MenuToggle::SetOn(bool value) {
    if (auto* engineToggle = toggle.get()) engineToggle->SetIsOn(value);
}

void MenuToggle::SetContentActive(bool value) {
    // The callback may be replaced while it runs: call a copy.
    if (auto callback = onValueChanged) callback(value, sceneObject().transform().GetSiblingIndex());
    if (auto* shown = content.get()) shown->SetActive(value);
}

void MenuView::Prepare() {
    ++preparedCount_;
    screens.clear();
    const Engine::Ref<Engine::Component> tabScreens[] = {Engine::Ref<Engine::Component>(upgradeContractsScreen.get()),
                                                         Engine::Ref<Engine::Component>(deliveryContractsScreen.get()),
                                                         mapScreen};
    for (std::size_t i = 0; i < std::size(tabScreens); ++i)
        screens.push_back({i < toggles.size() ? toggles[i] : Engine::Ref<MenuToggle>(), tabScreens[i]});
    for (const Tab& tab : screens)
        if (auto* screen = ScreenOf(tab)) screen->Prepare();
}

void MenuView::SetTabActive(int index) {
    activeTab = index < 0 ? -1 : index;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const bool active = static_cast<int>(i) == activeTab;
        // Copied: a screen's handler may change the list.
        const Tab tab = screens[i];
        if (auto* toggle = tab.toggle.get()) toggle->SetOn(active);
        if (auto* screen = ScreenOf(tab)) active ? screen->OnShow() : screen->OnHide();
    }
}

void MenuView::OnTabValueChanged(bool state, int index) {
    if (index < 0 || index >= static_cast<int>(screens.size())) return;
    if (auto* screen = ScreenOf(screens[static_cast<std::size_t>(index)])) state ? screen->OnShow() : screen->OnHide();
    if (!state) return;
    // The toggles are one group: a tab switched on by a tap switches the one that was on off, or both
    // contents would show, the later one over the other and taking its taps.
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (static_cast<int>(i) == index) continue;
        const Tab tab = screens[i];
        if (auto* toggle = tab.toggle.get(); toggle && toggle->toggle && toggle->toggle->isOn()) toggle->SetOn(false);
    }
}

void MenuView::OnCloseClick() {
    if (auto* ui = UIManager::Instance()) ui->HideMenu();
}

void MenuView::OnShowEnumeratorStart() {
    UIView::OnShowEnumeratorStart();
    if (firstShow) {
        for (const Tab& tab : screens) {
            if (auto* toggle = tab.toggle.get()) {
                toggle->Init([view = Engine::Ref<MenuView>(this)](bool state, int index) {
                    if (auto* menu = view.get()) menu->OnTabValueChanged(state, index);
                });
                toggle->SetOn(false);
            }
            if (auto* screen = ScreenOf(tab)) screen->OnHide();
        }
        firstShow = false;
    }
    SetTabActive(activeTab);
}

}  // namespace Tollmere
