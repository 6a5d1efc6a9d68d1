/*
 * Fills the rows of the parcel and order lists with texts, icons and colours from the data each
 * row holds. A list first creates its rows, handing each its item, and a later render pass draws
 * them, so changed data shows after another Render.
 */
#include "game/ui/ElementsListUI.h"

#include "game/ui/LabelText.h"
#include "game/ui/framework/UIButton.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

namespace {

void SetShown(const Engine::Ref<Engine::SceneObject>& object, bool shown) {
    if (auto* o = object.get()) o->SetActive(shown);
}

// A fixed name used as it is in the order text, not a localization key. A value outside the enum
// yields an empty string.
const char* OrderTypeName(DeliveryOrderType type) {
    switch (type) {
        case DeliveryOrderType::DeliveryToCity: return "DeliveryToCity";
        case DeliveryOrderType::PickupFromCity: return "PickupFromCity";
    }
    return "";
}

}  // namespace

// ---- parcel row ----

void PackageElementUI::OnTakeButtonClick() {
    // The callback may hide the popup and rebuild the rows: run a copy.
    if (auto take = onTakeClick) take(data.get());
}

void PackageElementUI::Render() {
    Package* package = data.get();
    const bool filled = package != nullptr;
    SetShown(filledContainer, filled);
    SetShown(emptyContainer, !filled);
    // An empty place stays visible but cannot be tapped, so its take action is not started with a
    // null parcel.
    if (auto* b = button.get()) b->SetInteractable(filled);
    if (!filled) return;

    SetText(nameLabel, package->GetName());
    if (auto* image = packageImage.get()) {
        switch (package->size) {
            case PackageSize::Big: image->sprite = bigPackageIcon; break;
            case PackageSize::Medium: image->sprite = mediumPackageIcon; break;
            case PackageSize::Small: image->sprite = smallPackageIcon; break;
        }
    }
    // A parcel without an order gets the pickup background, since the test is for a delivery.
    const bool delivery = package->DeliveryOrder && package->DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity;
    if (auto* image = backgroundImage.get())
        image->sprite = delivery ? backgroundDeliverySprite : backgroundPickupSprite;

    Engine::SceneObject* ribbon = ribbonImage ? &ribbonImage->sceneObject() : nullptr;
    const bool priority = package->IsPriority();
    // Priority wins over lateness: a parcel that is both shows the priority ribbon. With neither,
    // the ribbon is hidden and its old text and colour may stay.
    const bool delayed = !priority && package->IsExpired();
    if (ribbon) ribbon->SetActive(priority || delayed);
    if (!priority && !delayed) return;
    if (auto* image = ribbonImage.get()) image->color = priority ? ribbonPriorityColor : ribbonDelayedColor;
    SetText(ribbonInfo, GameText::Localize(priority ? "UI_PRIORITY" : "UI_PACKAGE_LABEL_DELAYED"));
}

// ---- order row ----

void DeliveryOrderElementUI::Render() {
    const Engine::CultureInfo& culture = Engine::CultureInfo::CurrentCulture();
    SetText(nameLabel, Engine::Format(culture, "Package no. {0}{1}", LetterText(data.Letter), data.Number));
    SetText(orderTypeLabel, Engine::Format(culture, "Type: {0}", OrderTypeName(data.Type)));
    SetText(destinationLabel, Engine::Format(culture, "Destination: {0}", data.CityPointId));
    SetText(baseRewardLabel, Engine::Format(culture, "Base reward: {0}", data.BaseReward));
    SetText(extraRewardLabel, Engine::Format(culture, "Extra reward: {0}", data.ExtraReward));
    SetText(expireDayLabel, Engine::Format(culture, "Expire day: {0}", data.ExpireDay));
}

// ---- parcel list ----

void PackagesListUI::RecreateElements() {
    // The base call clears the list and adds the real parcels, so the padding has to follow it.
    // Four parcels and a size of 6 give two empty rows; seven parcels give seven rows and no
    // padding.
    ElementsListUI::RecreateElements();
    for (int i = static_cast<int>(dataList.size()); i < size; ++i) Append(Engine::Ref<Package>());
}

}  // namespace Tollmere
