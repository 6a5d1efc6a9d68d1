#include "platform/runtime/TypeRegistry.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/contracts/IGameServicesService.h"
#include "sdk/contracts/IRateMeService.h"
#include "sdk/foundation/core/ServiceAttributes.h"

namespace Vantorin {

// The privacy and platform-service contracts: Core registers each implementation under its contract.
void RegisterPrivacyContractTypes(::Engine::TypeRegistry::Unit& unit) {
    unit.Interface<Privacy::IConsentService>("Vantorin.Privacy.IConsentService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // Without its game services the game cannot report achievements: a failed start stops the SDK's.
    unit.Interface<GameServices::IGameServicesService>("Vantorin.GameServices.IGameServicesService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});
    unit.Interface<RateMe::IRateMeService>("Vantorin.RateMe.IRateMeService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
}

}  // namespace Vantorin
