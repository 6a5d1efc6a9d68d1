#pragma once

// The ads machinery in the engine's type registry, which stands in for the run-time type discovery the
// service, the controllers and the configuration rely on: providers are found as the classes
// implementing IAdUnitProvider<T>, selectors and mediation sources by their full names.
namespace Vantorin::Advertisements {

inline constexpr const char* AdvertisementsContractsAssemblyName = "Vantorin.Advertisements.Contracts";
inline constexpr const char* AdvertisementsAssemblyName = "Vantorin.Advertisements";

// Generic definitions; their closings are registered per result kind (AdUnitTypeRegistration.h).
inline constexpr const char* AdUnitProviderTypeName = "Vantorin.Advertisements.IAdUnitProvider`1";
inline constexpr const char* SelectorContractTypeName = "Vantorin.Advertisements.ISelector`1";
inline constexpr const char* AdUnitControllerContractTypeName = "Vantorin.Advertisements.IAdUnitController`1";
inline constexpr const char* AdUnitControllerBaseTypeName = "Vantorin.Advertisements.AdUnitControllerBase`1";
inline constexpr const char* AdUnitControllerTypeName = "Vantorin.Advertisements.AdUnitController`1";

// Registers the service module (and the contracts it builds on) with the closings for the banner,
// interstitial, rewarded and app-open kinds; later calls do nothing.
void RegisterAdvertisementsTypes();

}  // namespace Vantorin::Advertisements
