/*
 * Describes the ads classes to the engine's type registry, so that they can be found by name, base
 * or interface and their settings reached by field name. The contracts module goes first; a
 * callback then fills this module's unit with the configuration classes, the generic definitions,
 * their closings per result interface, the controllers, the foldouts and the service. The service
 * relies on these entries at run time: it derives its ad units from the controller classes and
 * creates selectors from the definitions.
 */
#include "sdk/ads/AdvertisementsTypes.h"

#include "sdk/ads/AdUnitTypeRegistration.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/AdvertisementsFoldout.h"
#include "sdk/ads/PatternSelectorFoldout.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/ads/BannerController.h"
#include "sdk/ads/InterstitialController.h"
#include "sdk/ads/RewardedController.h"
#include "sdk/ads/StateEventBase.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/ServiceAttributes.h"

namespace Vantorin::Advertisements {

void RegisterAdvertisementsTypes() {
    // The classes below are declared in terms of contract interfaces, so the contracts module is
    // registered before them.
    RegisterAdvertisementsContractTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        AdvertisementsAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
            using namespace Configuration;
            unit.Class<StateEventBase>("Vantorin.Advertisements.StateEventBase").Implements<IAdState>();
            // The registry knows a field by its quoted name, not by the C++ member. Renaming the
            // member alone changes nothing for a lookup, while changing the string does.
            unit.Class<AdvertisementsAdUnitConfiguration>(
                    "Vantorin.Advertisements.Configuration.AdvertisementsAdUnitConfiguration")
                .Field("adUnitName", &AdvertisementsAdUnitConfiguration::adUnitName)
                .Field("adUnitResultType", &AdvertisementsAdUnitConfiguration::adUnitResultType)
                .Field("selectorType", &AdvertisementsAdUnitConfiguration::selectorType)
                .Field("autoPrepare", &AdvertisementsAdUnitConfiguration::autoPrepare)
                .Field("autoPrepareOnFinished", &AdvertisementsAdUnitConfiguration::autoPrepareOnFinished)
                .Field("autoRetryOnPrepareFailed", &AdvertisementsAdUnitConfiguration::autoRetryOnPrepareFailed);
            // Lists just the settings this node adds; those of ConfigNode come in through the
            // base. A new setting needs a line here as well as a member, or it cannot be reached
            // by name.
            unit.Class<AdvertisementsConfigNode>("Vantorin.Advertisements.Configuration.AdvertisementsConfigNode")
                .Base<::Vantorin::ConfigNode>()
                .Field("adUnitConfigs", &AdvertisementsConfigNode::adUnitConfigs)
                .Field("bannerRefreshTimeMs", &AdvertisementsConfigNode::bannerRefreshTimeMs)
                .Field("timeoutPrepareAfterMs", &AdvertisementsConfigNode::timeoutPrepareAfterMs)
                .Field("timeoutShowPrepareAfterMs", &AdvertisementsConfigNode::timeoutShowPrepareAfterMs)
                .Field("useDummyProvidersOnDevice", &AdvertisementsConfigNode::useDummyProvidersOnDevice)
                .Field("mediationProviderSource", &AdvertisementsConfigNode::mediationProviderSource)
                .Field("enableSelectorLocking", &AdvertisementsConfigNode::enableSelectorLocking)
                .Field("destroyBannersOnFocusLost", &AdvertisementsConfigNode::destroyBannersOnFocusLost)
                .Field("debugProviderStateChanges", &AdvertisementsConfigNode::debugProviderStateChanges);

            // Open definitions, not yet tied to an ad kind. GetSelector closes the configured
            // selector definition over a result interface: PatternSelectorTypeName with
            // IBannerAdResult, for example, yields the class it instantiates for banners.
            unit.GenericDefinition(AdUnitControllerBaseTypeName);
            unit.GenericDefinition(AdUnitControllerTypeName);
            unit.GenericDefinition(FirstReadySelectorTypeName);
            unit.GenericDefinition(CrossPromoFirstSelectorTypeName);
            unit.GenericDefinition(CrossPromoLastSelectorTypeName);
            unit.GenericDefinition(PatternSelectorTypeName);

            // Each call adds the closings for one result interface. A new ad kind needs its own
            // call here before its closed types can be looked up.
            RegisterAdUnitTypes<IBannerAdResult>(unit);
            RegisterAdUnitTypes<IInterstitialAdResult>(unit);
            RegisterAdUnitTypes<IRewardedAdResult>(unit);
            RegisterAdUnitTypes<IAppOpenAdResult>(unit);

            // The app-open kind has no controller, so it is no ad unit.
            RegisterAdUnitControllerType<IBannerAdResult>(unit);
            RegisterAdUnitControllerType<IInterstitialAdResult>(unit);
            RegisterAdUnitControllerType<IRewardedAdResult>(unit);
            // The base ties the class to its result interface, and a controller class over
            // AdUnitController<T> is what makes T an ad unit. Units are kept in registry order, so
            // moving these blocks can change the order in which controllers receive an event in
            // RaiseEvent.
            unit.Class<Banners::BannerController>("Vantorin.Advertisements.Banners.BannerController")
                .Base<AdUnitController<IBannerAdResult>>()
                .Implements<IBannerController>();
            unit.Class<InterstitialController>("Vantorin.Advertisements.InterstitialController")
                .Base<AdUnitController<IInterstitialAdResult>>()
                .Implements<IInterstitialController>();
            unit.Class<Rewarded::RewardedController>("Vantorin.Advertisements.Rewarded.RewardedController")
                .Base<AdUnitController<IRewardedAdResult>>()
                .Implements<IRewardedController>();

            // The foldouts are registered under their common interface, so they can be found
            // without naming either class.
            unit.Class<AdvertisementsFoldout>("Vantorin.Advertisements.AdvertisementsFoldout")
                .Implements<TesterGUI::ITesterGUIFoldout>();
            unit.Class<Selectors::Patterns::PatternSelectorFoldout>(
                    "Vantorin.Advertisements.Selectors.Patterns.PatternSelectorFoldout")
                .Implements<TesterGUI::ITesterGUIFoldout>();

            // Started after the host, attribution and consent services, of those that exist.
            unit.Class<AdvertisementsService>("Vantorin.Advertisements.AdvertisementsService")
                .Implements<IAdvertisementsService>()
                .With(RequiredServicesAttribute())
                .With(InitializeAfterServicesAttribute(std::vector<std::string>{
                    "Vantorin.Engine.IEngineBehaviourHostService", "Vantorin.Attribution.IAttributionService",
                    "Vantorin.Privacy.IConsentService", "Vantorin.IUserJourneyService"}));
        });
}

}  // namespace Vantorin::Advertisements
