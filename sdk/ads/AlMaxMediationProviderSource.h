#pragma once

#include "sdk/ads/AdUnitContracts.h"

namespace Vantorin::Advertisements::AppLovinMAX {

// Names the MAX provider class of each ad kind, so that the ads service loads only MAX's mediation
// providers when the configuration names this source.
class AlMaxMediationProviderSource : public IMediationProviderSource {
public:
    const ::Engine::TypeInfo* GetProviderType(const ::Engine::TypeInfo* resultType) override;
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
