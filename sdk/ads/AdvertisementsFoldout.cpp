#include "sdk/ads/AdvertisementsFoldout.h"

#include "sdk/ads/AdvertisementsControllerFoldout.h"
#include "sdk/ads/AdvertisementsService.h"

#include <algorithm>

namespace Vantorin::Advertisements {

namespace {

// The panel of the kind the registry names; the kinds are known here, so the runtime type picks its template.
std::shared_ptr<IVisualElement> PanelFor(const ::Engine::TypeInfo* type,
                                         const std::shared_ptr<TesterGUI::IElementFactory>& factory) {
    const std::string name = AdvertisementsExtensions::GetAdUnitName(type);
    if (type == TypeOf<IInterstitialAdResult>())
        return std::make_shared<AdvertisementsControllerFoldout<IInterstitialAdResult>>(factory, name);
    if (type == TypeOf<IRewardedAdResult>())
        return std::make_shared<AdvertisementsControllerFoldout<IRewardedAdResult>>(factory, name);
    if (type == TypeOf<IBannerAdResult>())
        return std::make_shared<AdvertisementsControllerFoldout<IBannerAdResult>>(factory, name);
    if (type == TypeOf<IAppOpenAdResult>())
        return std::make_shared<AdvertisementsControllerFoldout<IAppOpenAdResult>>(factory, name);
    return nullptr;
}

}  // namespace

void AdvertisementsFoldout::FillContent(TesterGUI::IElementFactory& source) {
    // A factory of our own over the section: the overlay may drop the one it handed us.
    factory = source.GetFactory(source.Content());
    panels_.clear();
    for (const auto* type : AdvertisementsService::GetAdResultTypes())
        if (auto panel = PanelFor(type, factory)) panels_.push_back(std::move(panel));
    TesterGUI::ElementFactoryExtensions::AddLabel(*factory, "Available ad units:");
    for (const auto& panel : panels_)
        if (auto element = panel->GetVisualElement()) factory->Add(element);
}

}  // namespace Vantorin::Advertisements
