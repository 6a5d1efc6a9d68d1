#pragma once

#include "sdk/contracts/IConsentService.h"

#include <string>
#include <vector>

namespace Vantorin::Privacy::Usercentrics::Serialization {

// One service template in the platform's consent answer.
struct UsercentricsServiceConsent {
    std::string templateId;
    bool status = false;
};

// The platform's consent answer, as its JSON reads.
class UsercentricsConsentResult {
public:
    std::vector<UsercentricsServiceConsent> consents;
    // Whether the platform needed to ask; logged only.
    bool shouldCollectConsent = false;

    // A successful result with one Legal consent per entry, in answer order.
    ConsentViewResult ToConsentViewResult() const;
};

}  // namespace Vantorin::Privacy::Usercentrics::Serialization
