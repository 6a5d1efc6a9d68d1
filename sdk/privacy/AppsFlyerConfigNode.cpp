/*
 * Turns the legacy user id flag into the current source setting and checks the section's values,
 * migrating before IsValid looks at anything.
 */
#include "sdk/privacy/AppsFlyerConfigNode.h"

#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Attribution::AppsFlyer {

void AppsFlyerConfigNode::OnDeserialization(const void*) { MigrateCustomerUserIdSourceIfNeeded(); }

void AppsFlyerConfigNode::OnWillSerialize() { MigrateCustomerUserIdSourceIfNeeded(); }

void AppsFlyerConfigNode::MigrateCustomerUserIdSourceIfNeeded() const {
    // Once the migration is done, the legacy flag no longer overrides a source chosen later. Until
    // then true gives DeveloperProvided and false gives GameServices, whatever
    // customerUserIdSource held.
    if (customerUserIdSourceMigrationCompleted) return;
    customerUserIdSource = startRequiresCustomUserId ? AppsFlyerCustomerUserIdSource::DeveloperProvided
                                                     : AppsFlyerCustomerUserIdSource::GameServices;
    customerUserIdSourceMigrationCompleted = true;
    Log::InfoFormat("{0} :: {1} :: Migrated legacy Customer User ID config fields to customerUserIdSource.",
                    "AppsFlyerConfigNode", "MigrateCustomerUserIdSourceIfNeeded");
}

bool AppsFlyerConfigNode::IsValid() const {
    MigrateCustomerUserIdSourceIfNeeded();
    // The one link id is checked only when user invites are on; without them even an empty id
    // passes this class's checks.
    if (!userInviteAttribution) return ConfigNode::IsValid();
    if (oneLinkId.empty()) {
        Log::WarningFormat("{0} :: {1} :: one link ID is empty.", "AppsFlyerConfigNode", "IsValid");
        return false;
    }
    // "abcde" has 5 characters and fails here; an empty id was already reported above with its own
    // message.
    if (oneLinkId.size() != OneLinkIdLength) {
        Log::WarningFormat("{0} :: {1} :: one link ID didn't contain the correct format, and should have 4 characters.",
                           "AppsFlyerConfigNode", "IsValid");
        return false;
    }
    return ConfigNode::IsValid();
}

std::vector<ValidationResult> AppsFlyerConfigNode::ValidatePrebuild() {
    std::vector<ValidationResult> results;
    if (devKey.empty()) results.emplace_back(ValidationSeverity::Warning, "AppsFlyer dev key is empty.");
    return results;
}

}  // namespace Vantorin::Attribution::AppsFlyer
