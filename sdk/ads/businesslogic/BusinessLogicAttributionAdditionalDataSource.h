#pragma once

#include "sdk/contracts/AttributionAdditionalData.h"

namespace Vantorin::BusinessLogic {

// Tells the attribution provider which ad and cross-promotion modules the app was built with. Holds no
// state; answers on whatever thread asks, reading only the installed-module list.
class BusinessLogicAttributionAdditionalDataSource final : public Attribution::IAttributionAdditionalDataSource {
public:
    bool Enabled() const override { return true; }
    void Initialize() override;
    ::Engine::Task<Attribution::AdditionalData> GetAdditionalDataAsync() override;

    // ("ads", version + " IS" or " AL"), ("af", version), ("cp", version and selector word).
    static Attribution::AdditionalData GetAdditionalData();
};

}  // namespace Vantorin::BusinessLogic
