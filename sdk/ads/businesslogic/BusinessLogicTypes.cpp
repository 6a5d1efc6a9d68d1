/*
 * Describes the ad-revenue types to the type registry, which lets the configuration reader fill
 * the node by field name and lets Core find and order the service by type name. The units this one
 * builds on are registered first, then a callback fills in this unit: configuration types, the
 * service contract and its implementation, and last the attribution data source and the tester
 * panel. The name strings are the link to JSON and to other units, so changing one here means
 * changing it there too.
 */
#include "sdk/ads/businesslogic/BusinessLogicTypes.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/businesslogic/BusinessLogicAttributionAdditionalDataSource.h"
#include "sdk/ads/businesslogic/BusinessLogicConfigNode.h"
#include "sdk/ads/businesslogic/BusinessLogicFoldout.h"
#include "sdk/ads/businesslogic/BusinessLogicService.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/privacy/PrivacyTypes.h"

#include <string>
#include <vector>

namespace Vantorin::BusinessLogic {

void RegisterBusinessLogicTypes() {
    // Both calls come first because the types below name bases and interfaces from those units,
    // such as the attribution data source contract.
    Privacy::RegisterPrivacyTypes();
    Advertisements::RegisterAdvertisementsTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        BusinessLogicAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
            using namespace Configuration;
            // The type held by the four revenue threshold lists of the node below; eventsEnabled
            // switches reporting for a whole list.
            unit.Class<ThresholdCalculatorConfiguration>(
                    "Vantorin.BusinessLogic.Configuration.ThresholdCalculatorConfiguration")
                .Field("thresholds", &ThresholdCalculatorConfiguration::thresholds)
                .Field("eventsEnabled", &ThresholdCalculatorConfiguration::eventsEnabled);
            // Field names match the JSON keys letter for letter, as in {"businessLogic":
            // {"importFirebaseConfig": false}}. Mind the mixed case: tiktokMediationClickedEvents,
            // but tikTokCrossPromotionClickedEvents.
            unit.Class<BusinessLogicConfigNode>("Vantorin.BusinessLogic.Configuration.BusinessLogicConfigNode")
                .Base<ConfigNode>()
                .Field("importFirebaseConfig", &BusinessLogicConfigNode::importFirebaseConfig)
                .Field("facebookMediationClickedEvents", &BusinessLogicConfigNode::facebookMediationClickedEvents)
                .Field("mmpMediationClickedEvents", &BusinessLogicConfigNode::mmpMediationClickedEvents)
                .Field("tiktokMediationClickedEvents", &BusinessLogicConfigNode::tiktokMediationClickedEvents)
                .Field("useDynamicRevenueFb", &BusinessLogicConfigNode::useDynamicRevenueFb)
                .Field("useDynamicRevenueMmp", &BusinessLogicConfigNode::useDynamicRevenueMmp)
                .Field("useDynamicRevenueTikTok", &BusinessLogicConfigNode::useDynamicRevenueTikTok)
                .Field("facebookCrossPromotionClickedEvents",
                       &BusinessLogicConfigNode::facebookCrossPromotionClickedEvents)
                .Field("mmpCrossPromotionClickedEvents", &BusinessLogicConfigNode::mmpCrossPromotionClickedEvents)
                .Field("tikTokCrossPromotionClickedEvents", &BusinessLogicConfigNode::tikTokCrossPromotionClickedEvents)
                .Field("firebaseAdRevenueThresholds", &BusinessLogicConfigNode::firebaseAdRevenueThresholds)
                .Field("mmpAdRevenueThresholds", &BusinessLogicConfigNode::mmpAdRevenueThresholds)
                .Field("facebookAdRevenueThresholds", &BusinessLogicConfigNode::facebookAdRevenueThresholds)
                .Field("tikTokAdRevenueThresholds", &BusinessLogicConfigNode::tikTokAdRevenueThresholds);

            // Callers outside ask Core for this interface, not the class, to report custom
            // impressions. The start order set on the class below matters because
            // InitializeService looks its sources up once and does not bind late ones.
            unit.Interface<IBusinessLogicService>("Vantorin.BusinessLogic.IBusinessLogicService")
                .Implements<ICoreService>()
                .With(ServiceIdentifyingTypeAttribute{});
            // A failed start of the revenue reporting stops the SDK's, unless the configuration ignores it.
            unit.Class<BusinessLogicService>("Vantorin.BusinessLogic.BusinessLogicService")
                .Base<CoreService>()
                .Implements<IBusinessLogicService>()
                .With(InitializeAfterServicesAttribute(std::vector<std::string>{
                    "Vantorin.Attribution.IAttributionService", "Vantorin.Facebook.IFacebookService",
                    "Vantorin.Firebase.IFirebaseRemoteConfigService", "Vantorin.Advertisements.IAdvertisementsService",
                    "Vantorin.TikTokAppEvents.ITikTokAppEventsService"}))
                .With(ServiceInitializationConfigurationAttribute{true});

            // These two are registered by the interface they implement and carry no start order,
            // unlike the service.
            unit.Class<BusinessLogicAttributionAdditionalDataSource>(
                    "Vantorin.BusinessLogic.BusinessLogicAttributionAdditionalDataSource")
                .Implements<Attribution::IAttributionAdditionalDataSource>();
            unit.Class<BusinessLogicFoldout>("Vantorin.BusinessLogic.BusinessLogicFoldout")
                .Implements<TesterGUI::ITesterGUIFoldout>();
        });
}

}  // namespace Vantorin::BusinessLogic
