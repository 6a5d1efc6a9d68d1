#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <string>
#include <vector>

namespace Vantorin::Privacy {

// Which consent view asks for which consent types.
struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;
    // The view class's full name; a name it carried before a rename is accepted too.
    std::string consentViewTypeName;
    bool askForConsentAutomatically = false;
};

// The "consent" section.
class ConsentConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "consent";

    std::vector<ConsentTypeViewConfiguration> consentTypeViewConfigurations;

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::Privacy
