/*
 * Rebuilds its rows from each new order list and leaves closing to a callback.
 */
#include "game/ui/DeliveryOrdersPopup.h"

namespace Tollmere {

void DeliveryOrdersPopup::SetDeliveryOrders(const std::vector<DeliveryOrder>& orders) {
    DeliveryOrdersListUI* rows = deliveryOrdersList.get();
    if (!rows) return;
    rows->SetDataList(orders);
    rows->RecreateElements();
    rows->RenderAll();
}

void DeliveryOrdersPopup::OnCloseClick() {
    // Without an action, the click does nothing.
    if (auto hide = hideAction) hide();
}

}  // namespace Tollmere
