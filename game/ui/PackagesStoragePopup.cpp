/*
 * Draws a parcel list as counts and rows, taken either from a live container or from a copied
 * list. Packages picks the source: the container while its reference resolves, else the copy. Both
 * SetPackages overloads end in Fill, which writes the texts and rebuilds the rows. While the popup
 * is shown, a language change redraws the texts through RenderTexts and leaves the rows alone.
 */
#include "game/ui/PackagesStoragePopup.h"

#include "game/ui/LabelText.h"
#include "game/world/parcels/PackagesStorage.h"
#include "platform/runtime/Format.h"
#include "platform/ui/Text.h"
#include "studio/localization/GameText.h"

#include <string>

namespace Tollmere {

void PackagesStoragePopup::SetPackages(PackagesStorage& container) {
    storage_ = Engine::Ref<PackagesStorage>(container);
    maxStorage = container.maxStorage;
    Fill(container.packages);
}

void PackagesStoragePopup::SetPackages(const std::vector<Engine::Ref<Package>>& list, int capacity) {
    // Dropping the container first makes Packages fall back to the copied list, which RenderTexts
    // reads from within Fill.
    storage_ = {};
    packages = list;
    maxStorage = capacity;
    Fill(packages);
}

const std::vector<Engine::Ref<Package>>& PackagesStoragePopup::Packages() const {
    if (const PackagesStorage* container = storage_.get()) return container->packages;
    return packages;
}

void PackagesStoragePopup::Fill(const std::vector<Engine::Ref<Package>>& list) {
    RenderTexts();
    PackagesListUI* rows = packagesList.get();
    if (!rows) return;
    rows->SetDataList(list);
    rows->SetListSize(maxStorage);
    rows->RecreateElements();
    rows->RenderAll();
}

void PackagesStoragePopup::SetTakeAction(std::function<void(Package*)> onTake) {
    takeAction_ = onTake;
    if (PackagesListUI* rows = packagesList.get())
        for (auto& row : rows->Elements())
            if (PackageElementUI* element = row.get()) element->SetTakeAction(onTake);
}

void PackagesStoragePopup::Take(Package* package) {
    // The action hides this popup and may refill it: run a copy.
    if (auto take = takeAction_) take(package);
}

void PackagesStoragePopup::OnCloseClick() {
    if (auto hide = hideAction) hide();
}

void PackagesStoragePopup::RenderTexts() {
    // Empty references are skipped, and a parcel without a delivery order counts toward the
    // capacity only. With 8 places and 5 parcels, of which 2 go to the city, 2 have another type
    // and 1 has no order, the texts end in 5/8, 2 and 2.
    int count = 0, toDeliver = 0, pickedUp = 0;
    for (const auto& ref : Packages()) {
        const Package* package = ref.get();
        if (!package) continue;
        ++count;
        if (!package->DeliveryOrder) continue;
        if (package->DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity)
            ++toDeliver;
        else
            ++pickedUp;
    }
    SetText(header, GameText::Localize("UI_CAPACITY") + " " + Engine::Format("{0}/{1}", count, maxStorage));
    SetText(deliveries, GameText::Localize("UI_DELIVERIES") + " " + std::to_string(toDeliver));
    SetText(pickups, GameText::Localize("UI_PICKUPS") + " " + std::to_string(pickedUp));
}

void PackagesStoragePopup::OnShowEnumeratorEnd() {
    UIPopup::OnShowEnumeratorEnd();
    // Removing before adding keeps a single subscription even if the popup finishes showing twice
    // without a hide in between.
    GameText::LanguageChanged.Remove(this, &PackagesStoragePopup::RenderTexts);
    GameText::LanguageChanged.Add(this, &PackagesStoragePopup::RenderTexts);
}

void PackagesStoragePopup::OnHideEnumeratorStart() {
    UIPopup::OnHideEnumeratorStart();
    GameText::LanguageChanged.Remove(this, &PackagesStoragePopup::RenderTexts);
}

}  // namespace Tollmere
