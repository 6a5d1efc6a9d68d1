#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/config/ValidationContext.h"

#include <string>
#include <vector>

namespace Vantorin::Privacy::Usercentrics::Configuration {

enum class UsercentricsPopupLayout : std::int32_t {
    Default = 0,
    Sheet = 1,
    BottomPopup = 2,
    CenterPopup = 3,
    Fullscreen = 4
};
enum class UsercentricsLoggerLevel : std::int32_t { None = 0, Error = 1, Warning = 2, Debug = 3 };

// The "usercentrics" section: the consent-management platform's rule sets and how its screens show.
class UsercentricsConfigNode : public ConfigNode, public IPreBuildValidatedAsset {
public:
    static constexpr const char* ConfigKey = "usercentrics";
    // The module whose presence decides "useGeneralRuleSetRegardlessOfAge".
    static constexpr const char* AdMobMediationModuleId = "admob_mediation";

    std::string settingsId;
    // The default rule set.
    std::string ruleSetId;
    // For users who are not under child protection.
    std::string generalRuleSetId;
    // For users under child protection.
    std::string ageRestrictedRuleSetId;
    // Never switch to the general rule set by age.
    bool useGeneralRuleSetRegardlessOfAge = false;
    std::string alternativeRuleSetId;
    UsercentricsPopupLayout popupLayout = UsercentricsPopupLayout::Default;
    // The game pauses while a platform screen shows.
    bool shouldPauseEngine = true;
    UsercentricsLoggerLevel loggerLevel = UsercentricsLoggerLevel::None;
    // The first layer shows even when the platform does not need to ask.
    bool forcePopupDisplay = false;
    // What a stand-in outside a device answers.
    ConsentStatus editorConsentStatus = ConsentStatus::Granted;

    std::string Key() const override { return ConfigKey; }
    // Both rule sets that age decides between are set.
    bool IsValid() const override;
    std::vector<ValidationResult> ValidatePrebuild() override;
};

}  // namespace Vantorin::Privacy::Usercentrics::Configuration
