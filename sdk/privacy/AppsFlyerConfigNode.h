#pragma once

#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/config/ValidationContext.h"
#include "sdk/privacy/IAttributionService.h"

#include <string>
#include <vector>

namespace Vantorin::Attribution::AppsFlyer {

// The "appsFlyer" section: the attribution provider's keys and how the customer user id is found.
class AppsFlyerConfigNode : public ConfigNode, public IPreBuildValidatedAsset {
public:
    static constexpr const char* ConfigKey = "appsFlyer";
    static constexpr int OneLinkIdLength = 4;

    // The same for all platforms; required.
    std::string devKey;
    // Both changed by the migration, which validity checks run too (hence mutable).
    mutable AppsFlyerCustomerUserIdSource customerUserIdSource = AppsFlyerCustomerUserIdSource::GameServices;
    mutable bool customerUserIdSourceMigrationCompleted = false;
    bool userInviteAttribution = false;
    std::string oneLinkId;
    // Provider debug logs; off in a live build.
    bool debugMode = false;
    // How long sources with a time-out are waited for; 0: no time-out.
    float additionalDataTimeoutSeconds = 5.0f;
    // The legacy form of customerUserIdSource, kept on the asset only: never read from or written to
    // the configuration, used only by the migration.
    bool startRequiresCustomUserId = false;

    std::string Key() const override { return ConfigKey; }
    void OnDeserialization(const void* sender) override;
    void OnWillSerialize() override;
    bool IsValid() const override;
    std::vector<ValidationResult> ValidatePrebuild() override;

private:
    void MigrateCustomerUserIdSourceIfNeeded() const;
};

}  // namespace Vantorin::Attribution::AppsFlyer
