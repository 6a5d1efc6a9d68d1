#pragma once

#include "game/ui/ElementsListUI.h"
#include "game/ui/framework/UIPopup.h"
#include "game/world/parcels/Package.h"
#include "platform/core/Ref.h"

#include <functional>
#include <vector>

namespace Tollmere {

// A list of delivery orders, one row each, with a close button.
class DeliveryOrdersPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    Engine::Ref<DeliveryOrdersListUI> deliveryOrdersList;
    std::function<void()> hideAction;

    void SetDeliveryOrders(const std::vector<DeliveryOrder>& orders);
    void SetHideAction(std::function<void()> action) { hideAction = std::move(action); }
    void OnCloseClick();
};

}  // namespace Tollmere
