/*
 * Translates the platform's per-template yes or no into the SDK's own consent list, keyed by
 * template ID; an answer without entries gives an empty list.
 */
#include "sdk/privacy/UsercentricsConsentResult.h"

namespace Vantorin::Privacy::Usercentrics::Serialization {

ConsentViewResult UsercentricsConsentResult::ToConsentViewResult() const {
    std::vector<Consent> legal;
    legal.reserve(consents.size());
    for (const auto& consent : consents)
        legal.emplace_back(ConsentType::Legal, consent.templateId,
                           consent.status ? ConsentStatus::Granted : ConsentStatus::Denied);
    return ConsentViewResult(std::move(legal));
}

}  // namespace Vantorin::Privacy::Usercentrics::Serialization
