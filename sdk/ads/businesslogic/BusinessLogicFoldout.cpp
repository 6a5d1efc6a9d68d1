/*
 * Fills a tester panel with the two trackers' histories, buttons that push dummy ad events through
 * them, and the additional attribution data. The buttons call the same methods as real ads do, so
 * a press reaches whichever sinks are present and enabled.
 */
#include "sdk/ads/businesslogic/BusinessLogicFoldout.h"

#include "sdk/ads/businesslogic/BusinessLogicAttributionAdditionalDataSource.h"
#include "sdk/ads/businesslogic/BusinessLogicService.h"
#include "sdk/ads/businesslogic/CustomAdImpressionInfo.h"
#include "sdk/foundation/core/Core.h"

namespace Vantorin::BusinessLogic {

using namespace TesterGUI::ElementFactoryExtensions;

namespace {

// The trackers of the running service, looked up at the press: the panel outlives a restart of the SDK.
std::shared_ptr<AdImpressionTracking> ImpressionTracking() {
    // Null when the service is not registered, and the button then does nothing.
    const auto service = Core::GetService<BusinessLogicService>();
    return service ? service->ImpressionTracking() : nullptr;
}

std::shared_ptr<BasicAnalyticsTracking> AnalyticsTracking() {
    const auto service = Core::GetService<BusinessLogicService>();
    return service ? service->AnalyticsTracking() : nullptr;
}

}  // namespace

void BusinessLogicFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    const auto service = Core::GetService<BusinessLogicService>();
    // Without the service and both trackers the panel stays empty, additional data included.
    if (!service || !service->ImpressionTracking() || !service->AnalyticsTracking()) return;
    factory.Add(service->ImpressionTracking()->History()->GetVisualElement(factory));
    factory.Add(service->AnalyticsTracking()->History()->GetVisualElement(factory));

    AddButton(factory, "Track Ad Impression", [] {
        // The revenue is 0.1 as a float widened to double, so it is slightly above 0.1. It is
        // added to the lifetime revenue like that of a real impression.
        if (const auto tracking = ImpressionTracking())
            tracking->TrackAdImpression(CustomAdImpressionInfo(Attribution::AdRevenueMediation::Custom, "TesterGUI",
                                                               static_cast<double>(0.1f), "TesterGUI", "TesterGUI",
                                                               "TesterGUI"));
    });
    AddButton(factory, "Track Dummy Ad Fill", [] {
        if (const auto tracking = AnalyticsTracking()) tracking->TrackAdFill("dummy_ad");
    });
    AddButton(factory, "Track Dummy Ad Display", [] {
        // The type is not "rewarded", so this sends "ad" without "ad_video".
        if (const auto tracking = AnalyticsTracking()) tracking->TrackAdDisplay("dummy_ad", "dummy_placement");
    });
    AddButton(factory, "Track Dummy Ad Fail", [] {
        if (const auto tracking = AnalyticsTracking()) tracking->TrackAdFail("dummy_ad", "dummy_placement");
    });

    // The pairs are read once while the panel is filled and do not follow later changes.
    const auto additionalData = AddSubFoldout(factory, "Additional Data");
    const auto dataFactory = factory.GetFactory(additionalData);
    for (const auto& [key, value] : BusinessLogicAttributionAdditionalDataSource::GetAdditionalData())
        dataFactory->Add(dataFactory->GetCopiableValue(key, value));
}

}  // namespace Vantorin::BusinessLogic
